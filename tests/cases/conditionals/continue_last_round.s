; A .CONTINUE from inside a branch in the last round of a repetition goes
; on after the .ENDR with the .IF depth put back, as in every other round:
; the outer .IF still closes and the data after it follows.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 1
        .REPT 3 INDEX I
        .IF I == 2
        .IF 1
        .CONTINUE
        .ENDIF
        .ENDIF
        .DB I
        .ENDR
        .DB $EE
        .ENDIF
        .DB $FF
