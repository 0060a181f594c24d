; A call cannot end while a repetition begun in its body is still open:
; reported at the line of the repetition, with the call chain.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO OPENS
        .DB 1
        .REPEAT 2
        .DB 8
        .ENDM
        OPENS
        .DB 1
        .ENDR
