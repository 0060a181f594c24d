; A string is no body.
        .FUNCTION f(x) "text"
