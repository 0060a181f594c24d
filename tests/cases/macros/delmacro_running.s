; A macro cannot delete itself while it runs.
        .MACRO m
        .DELMACRO m
        .ENDM
        m
