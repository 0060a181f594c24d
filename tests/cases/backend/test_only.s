; -t assembles but writes nothing.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
start:  NOP
