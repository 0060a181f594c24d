; .ALIGN needs more than 1.
        .ALIGN 1
