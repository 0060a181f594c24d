; Without -o the name would be derived from the source; .OUTNAME, here a
; plain name, wins.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .OUTNAME named.o
        .SECTION "code" FREE
        NOP
        .ENDS
