; warning and error are checked at once: a true condition passes, a false
; warning warns (with its message or without) and assembly goes on.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ASSERT 1
        .ASSERT 2 > 1, error, "never"
        .ASSERT 0, warning, "x"
        .ASSERT 1 == 2,WARNING
        .PRINT "still here\n"
