; at most 7 digits after the backslash
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO TEST
        .IFNDEFM \12345678
        .ENDIF
        .ENDM
        TEST 1
