; Items are printed back to back: no separator, no line break of their own.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .PRINT "A=", HEX 255, " ", 10
        .PRINT " ", DEC $10, " ", hex -1, " ", unknown_label, "\n"
        .PRINTT "text\n"
        .PRINTT label_name
        .PRINTV HEX 4096
        .PRINTV DEC 12
        .PRINTV 3 + 4
        .PRINT
        .PRINT "\n"
