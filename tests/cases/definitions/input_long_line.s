; At most 253 characters of a line are kept; the next .INPUT reads the
; next line, not the rest of this one.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .INPUT LONG
        .INPUT NEXT
        .PRINT LONG.length, " ", NEXT, "\n"
