; Strings and labels make one message; the last code counts.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .FAIL "value ", too_big, " in ", "table", 4, 7
