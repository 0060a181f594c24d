; .ENUMID and .EXPORT of definitions a macro makes from its arguments: the
; sequence, its step and its EXPORT hold across the calls, and exported
; definitions of each kind (values and a calculation for the linker) reach
; the object file.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.MACRO ids
        .ENUMID \1
        .ENUMID \2_b
        .DEFINE \1_copy \1 + 1
        .DEFINE \2_calc far + 1
        .EXPORT \1_copy, \2_calc
.ENDM
        .ENUMID 10 STEP 5 EXPORT
        ids first, second
        ids third, fourth
.SECTION "B" FREE
far:    .DB first, second_b, third, fourth_b
.ENDS
