; A repetition puts the .IF depth back to where it stood when it began, so
; .BREAK and .CONTINUE may leave from inside a branch.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 1
        .REPT 5 INDEX I
        .IF I == 3
        .BREAK
        .ENDIF
        .DB I
        .ENDR
        .REPT 4 INDEX I
        .IFEQ I 1
        .CONTINUE
        .ENDIF
        .DB $30+I
        .ENDR
        .ENDIF
        .DB $FF
