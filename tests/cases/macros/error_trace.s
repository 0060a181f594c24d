; A bad line in the third round of a repetition inside a macro that another
; macro calls: the body's line, then one line per call.
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO INNER
        .REPT 3 INDEX r
        NOP
        .DB 254 + r
        .ENDR
        .ENDM
        .MACRO OUTER
        NOP
        INNER
        .ENDM
        NOP
        OUTER
