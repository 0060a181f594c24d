; .FUNCTION needs its parameter list.
        .FUNCTION f x+1
