; Two operands in a row are two items of the list, also when one of them is
; a call or starts with "(": the label "far" is known only later, so the
; calls leave calculations for the linker, and none of them holds two
; operands without an operator.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .FUNCTION twice(x) x*2
        .ORG 0
        .DW far twice(far)
        .DW far (1)
        .DW twice(far) 2
        .DW 3 min(4, far)
        .DW 1+far (5) (6)
far:    .DW (7) twice(8)
