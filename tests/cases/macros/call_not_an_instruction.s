; A parenthesised call of a macro that has an instruction's name: the
; instruction is tried first and does not fit, quietly, and the macro takes
; the line; an instruction that fits keeps it.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO B(first, second)
        .DB first, second
        .ENDM
        .MACRO MVII
        .DB NARGS
        .ENDM
        B(9, 10)
        B(5)
        MVII(1, R1
        MVII(1), R2
