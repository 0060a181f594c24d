; A user function may not take a built-in name in any letter case.
        .FUNCTION ABS(x) x
