; levels opened inside a skipped branch count too: the 256th is refused
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF 0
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
        .IF 1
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
        .ENDIF
