; The same label in two sections without namespaces, and local labels
; that may repeat.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "ONE" FREE
_loop:  B       _loop
same:   NOP
        .ENDS
        .SECTION "TWO" FREE
_loop:  B       _loop
same:   NOP
        .ENDS
