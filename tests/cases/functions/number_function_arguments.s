; A number-bodied function reads its arguments too.
        .FUNCTION ten(x) 10
        .DB ten(1, 2)
