; .IFDEFM \n is true when the running macro call has at least n arguments,
; .IFNDEFM \n when it has fewer; names in any letter case.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO PUT
        .IFDEFM \2
        .DB \1, \2
        .ELSE
        .ifndefm \1
        .DB $EE
        .else
        .DB \1
        .endif
        .ENDIF
        .ENDM
        .MACRO DEEP
        .IfDefM \0000003
        .DB $33
        .ENDIF
        .ENDM
        PUT 1, 2
        PUT 3
        PUT
        DEEP 1, 2
        DEEP 1, 2, 3
