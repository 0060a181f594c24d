; The name must stand on the line: the next line's first word is no name.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .INPUT
        .PRINT "not reached\n"
