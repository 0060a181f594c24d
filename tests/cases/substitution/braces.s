; {expr} is computed at once, {%.NX{expr}} in a printf format; braces inside
; the expression are computed first. In names, and in a string only when
; it is written inside braces.
        .DEFINE COUNT 3
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
lab_{%.2X{255}}:
value_{%.3d{7}}:
n{COUNT*2}_{%.4x{COUNT+$a0}}:
deep_{%.2X{{COUNT+1}*4}}:
        .DW lab_{%.2X{255}}, value_{%.3d{7}}, deep_{%.2X{16}}
        .DB "{COUNT}", {"{%.2X{171}}-{COUNT}"}
        .ENDS
