; A function called in its own body has no body yet.
        .FUNCTION f(x) 1+f(x)
