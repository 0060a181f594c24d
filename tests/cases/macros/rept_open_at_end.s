; A repetition still open at the end of the source is reported at its line.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DB 1
        .WHILE 1
        .DB 2
