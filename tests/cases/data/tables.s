; Typed table rows: integers, packed strings and labels by column type.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .TABLE db, dw, dl, dd
        .ROW 1, $203, $40506, $708090A
        .ROW "A", "A", "ABC", "AB"
        .DATA 1, 2
        .DATA 3, 4
        .TABLE byte, ds 2
        .ROW 9, 8, 7
