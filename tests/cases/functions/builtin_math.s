; The math functions: names in any letter case, the rounding rules, the
; sign riding on a function, the operand counts.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DB ABS(-3), Abs(3), round(-2.5), round(2.5), round(-2.4), round(2.4)
        .DB ceil(2.1), floor(2.7), floor(-2.5), ceil(-2.5)
        .DB min(3,4), max(3, 4), min(2, 2), clamp(5,1,3), clamp(0, 1, 3), clamp(2, 1, 3)
        .DB -abs(-4)+10, sign(-7)+2, sign(0), sign(9), sqrt(16), pow(2,5), 2*min(5,6)+1
        .DB lobyte($1234), hibyte($1234), bankbyte($123456)
        .DW loword($12345678), hiword($12345678), paword($1234)
        .DB round(cos(0)*10), round(sin(0)), round(tan(0)), round(acos(1)), round(asin(0)), round(atan(0))
        .DB round(atan2(0, 1)), round(cosh(0)), round(sinh(0)), round(tanh(0)), round(log(1)), log10(100)
        .DB min(
            7, 8), abs((1+2)*-3), max(abs(-5), min(9, 6))
