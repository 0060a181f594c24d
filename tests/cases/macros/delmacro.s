; .DELMACRO of an unknown macro only warns; a deleted macro can be defined
; again, and a second definition of a name is refused.
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO m
        .ENDM
        .DELMACRO x
        .DELMACRO m
        .MACRO m
        .ENDM
        m
        .MACRO m
        .ENDM
