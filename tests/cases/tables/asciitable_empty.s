; A table with no MAP lines is the identity, and .ASC no longer warns.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASCIITABLE
        .ENDA
        .ASC "Hi"
