; A macro that chooses its code from its arguments: their count (NARGS,
; .IFDEFM), their kind (\?1 against the ARG_ names), a string compared
; and measured, a label argument as a definition name, a number compared.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE KNOWN 1
        .MACRO PICK
        .IF NARGS == 0
        .DB $E0
        .ELIF \?1 == ARG_STRING
        .IFEQ \1 "abc"
        .DB $A0
        .ELSE
        .DB \1.length
        .ENDIF
        .ELIF \?1 == ARG_LABEL
        .IFDEF \1
        .DB $C0
        .ELSE
        .DB $C1
        .ENDIF
        .ELIF \1 > 2
        .DB $B0 + \1
        .ELSE
        .DB $D0
        .ENDIF
        .IFDEFM \2
        .DB \2
        .ENDIF
        .ENDM
        PICK
        PICK "abc"
        PICK "abcd", 9
        PICK 5
        PICK 1
        PICK KNOWN
        PICK &KNOWN
        PICK &UNKNOWN, 8
        PICK #3
