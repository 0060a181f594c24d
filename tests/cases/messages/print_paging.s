; -p -SX 10 -SY 3: a 25-character line is written in pieces of 10, each
; ended by a line break, with the pause after the second piece.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .PRINT "abcdefghijklmnopqrstuvwxy"
        .PRINT "\n"
