; The label differences that phase 1 computes see the label contexts of
; isolating macros as phases 3 and 4 name the labels: a call's body starts
; with no child-label parents (its @k stays @k), and after the call @a is
; the outer label's child again, in the computed difference as in the
; reference. Local labels of two calls measure their own call.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
outer:  NOP
@a:     NOP
        .MACRO BODY ISOLATED
@k:     NOP
        .DW @k - outer
inner:  NOP
@a:     NOP
        .DW @a - inner
        .ENDM
        .MACRO LOCAL ISOLATED
_start: NOP
        .REPT \1
        NOP
        .ENDR
_end:   .DW _end - _start
        .ENDM
        BODY
        .DW @a - outer, @a
        LOCAL 1
        LOCAL 2
        .ENDS
