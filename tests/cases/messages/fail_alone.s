; .FAIL alone halts with status 1; nothing is written.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .PRINT "before\n"
        .FAIL
        .PRINT "after\n"
