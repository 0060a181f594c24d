; An error two macro calls deep, the outer call made in an included file:
; the body's line, then one line per call and per include level.
        .MACRO INNER
        .DB 300
        .ENDM
        .MACRO OUTER
        NOP
        INNER
        .ENDM
        .INCLUDE "calls_outer.inc"
