; A body must be a number or a calculation.
        .FUNCTION f(x)
        .DB 1
