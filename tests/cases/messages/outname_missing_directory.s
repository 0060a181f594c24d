; The output goes through a temporary file in its own directory: a directory
; that does not exist gets the writer's message and leaves nothing behind.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .OUTNAME "no/such/dir/x.o"
