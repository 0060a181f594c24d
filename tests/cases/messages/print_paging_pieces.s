; The paging position carries over from one item and one directive to the
; next; a line break resets the column.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .PRINT "abcd", "efgh"
        .PRINTT "ij\n"
        .PRINTV HEX $abcdef12
        .PRINT "\n"
