; A negative count is refused, naming the directive as written.
        .rept -1
        .ENDR
