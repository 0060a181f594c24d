; __label__ names the latest label without "@", also after child labels.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
mylab:
@kid:
        .DW __label__
-       .DW __LABEL__
        .ENDS
