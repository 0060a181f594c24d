; the file ends inside the .ELSE branch of a taken .IF
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 1
        .DB 1
        .ELSE
        .DB 2
