; SIZE pads the section's image with the empty-fill byte.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .EMPTYFILL $AA
        .SECTION "SIZED" FREE SIZE 16
        NOP
        NOP
        NOP
        NOP
        NOP
        .ENDS
