; A branch to a known address is still left to the linker: padding in
; its place and a calculation for the target.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "CODE" FREE
        B       $5000
        .ENDS
