; .UNDEF A, B with B undefined warns once and removes A: A can be defined
; again. The warning names the directive as written.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE A 1
        .undef A, B
        .DEFINE A 2
        .PRINT A, "\n"
        .UNDEFINE A
        .PRINT A, "\n"
