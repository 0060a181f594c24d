; a skipped region counts its lines (a continued line too), so the stray
; .ENDIF is reported at its own line
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 0
        .DB 1, \
            2
        .ENDIF
        .ENDIF
