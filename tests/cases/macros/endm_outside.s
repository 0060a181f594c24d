        .ENDM
