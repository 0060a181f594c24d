; a label of a FREE section gets its address from the linker only
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $1000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "free" FREE
here:   .DB 1
        .IF here == 0
        .ENDIF
        .ENDS
