; values beyond 32 bits wrap modulo 2^32 before the integer operators
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DW (1+2+3000000000) & $FFFF
        .DW -(1+2+4294967296)
        .DW (3000000000 + 3000000000) >> 16
