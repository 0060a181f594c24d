; A range must not end before it starts.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASCIITABLE
        MAP 10 TO 5 = 0
        .ENDA
