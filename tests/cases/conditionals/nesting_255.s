; 255 levels are open at once; the deepest takes its .ELSE branch
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 1
        .IF 0
        .DB 1
        .ELSE
        .DB 2
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .ENDIF
        .DB 3
