; .ASC without a character table warns each time and maps n to n; .ASCSTR
; integers are written unmapped.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASC "Hi", 33
        .ASCSTR "\xff", -1, 255
