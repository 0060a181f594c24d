; An argument must be a value, a label or a calculation.
        .FUNCTION twice(x) x*2
        .DB twice("s")
