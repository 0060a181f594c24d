; More arguments than parameters leave no ")" after the last one.
        .FUNCTION twice(x) x*2
        .DB twice(1, 2)
