; Labels of a section with a NAMESPACE go to that namespace.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "CODE" FREE NAMESPACE "gfx"
draw:   B       draw
        .ENDS
