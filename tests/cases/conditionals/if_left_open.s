; the file ends inside a taken branch: phase 2 counts the open levels
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 1
        .IFDEF nothing
        .ELSE
        .DB 1
