; The same name twice.
        .FUNCTION f(x) x
        .DEFINE f(y) y
