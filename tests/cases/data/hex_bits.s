; .HEX strings and blocks, and bit fields packed from the most significant bit.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .HEX "0aFf" 00FF1A
        .HEX BLOCK
        0102
        "aB" 03
        .ENDHEX
        .BITS 3 5, 2
        .BITS 2 DATA 1
        .ENDBITS
        .BITS 32, -1
        .BITS 32 -1
        .BITS 4 $F
        .BITS 4, 1
