; a sum beyond 32 bits wraps (3000000003 is -1294967293) and is refused
; as 16-bit data
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DW 1+2+3000000000
