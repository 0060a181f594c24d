; A {} substitution computes a whole expression, built-in and user
; functions included: in label names, inside a format and in a string.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .FUNCTION twice(x) x*2
        .SECTION "MAIN" FREE
lab_{min(3,4)}:
v{twice(max(2, 5))}_{%.2X{abs(-171)}}:
        .DB {"{right(2, \"abcd\")}"}
        .DW lab_3, v10_AB
        .ENDS
