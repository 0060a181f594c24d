; A range end is a byte value or a one-letter string.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASCIITABLE
        MAP "AB" = 1
        .ENDA
