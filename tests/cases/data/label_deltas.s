; The distance of two labels of one FREE section is known in phase 1; a
; label in a FREE section alone, or a pair across sections, is left to the linker.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "CODE" FREE
first:  .DB 1, 2, 3
second: .DW second-first, first-second
        .DW second+1
        .ENDS
        .SECTION "OTHER" FREE
other:  .DW other-first
        .ENDS
