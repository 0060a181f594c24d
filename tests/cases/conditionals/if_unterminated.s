; the file ends inside a false branch: the message names the line of the .IF
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 0
        .DB 1
        .IF 1
        .ENDIF
        .DB 2
