; A section left open at the end of the source.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "OPEN" FREE
        NOP
