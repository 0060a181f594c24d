; A reference past the arguments of the call names the macro.
        .MACRO TWO
        .DEFINE x\9 1
        .ENDM
        TWO 1, 2
