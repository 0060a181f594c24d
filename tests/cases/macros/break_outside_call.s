; A .BREAK in a macro body does not leave a repetition begun outside the
; call (its skip would search the text after the body for an .ENDR).
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO STOP
        .BREAK
        .ENDM
        .MACRO OTHER
        .ENDR
        .ENDM
        .REPT 3
        .DB 1
        STOP
        .ENDR
