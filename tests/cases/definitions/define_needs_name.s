; The name stands on the directive's line: the next line is not read as
; one (it would define ".PRINT").
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .Redef
        .PRINT "not reached\n"
