; .ARRAYDEF T 10 makes 256 zeros; .ARRAYIN T 300 7 grows T to 301
; elements, the new ones 0.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ARRAYDEF T 10
        .ARRAYOUT T 255 LAST
        .ARRAYIN T 300 7
        .ARRAYOUT T 300 GROWN
        .ARRAYOUT T 299 BETWEEN
        .PRINT LAST, " ", GROWN, " ", BETWEEN, "\n"
        .ARRAYOUT T 301 PAST
