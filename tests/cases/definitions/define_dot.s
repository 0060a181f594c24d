; The name "." alone defines nothing, and may be given again.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE . 1
        .DEFINE . 2
        .PRINT "done\n"
