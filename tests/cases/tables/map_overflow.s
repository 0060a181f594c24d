; 250 .. 255 mapped from 252 runs past 255.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASCIITABLE
        MAP 250 TO 255 = 252
        .ENDA
