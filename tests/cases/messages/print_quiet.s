; With -q nothing is printed, but the items are still read and checked.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .PRINT "A=", HEX 255, "\n"
        .PRINTT "text\n"
        .PRINTV 5
        .PRINT HEX "x"
