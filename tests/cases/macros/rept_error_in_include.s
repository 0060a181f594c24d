; A bad line in the third round of a repetition inside a macro, called in
; a file that another macro's body includes: the body's line, then the
; call, the include and the outer call, each where it stands.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO OUTER
        NOP
        .INCLUDE "rounds.inc"
        .ENDM
        OUTER
