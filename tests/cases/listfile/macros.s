; Lines of a macro body and of a repetition are marked as such; their outer
; line stays the calling line's (lowered by 1 per macro call, raised by 2
; per repetition start), their own line is the body's.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $1000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .MACRO PAIR
        .DB \1
        .DB \1 + 1
        .ENDM
        PAIR 5
        .REPT 2
        .DB 9
        .ENDR
        .DB 7
