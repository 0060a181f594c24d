; A lookup table: each character of a string, or a number, picks an
; element, which is written in the width of the directive.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ARRAYDEF TILES 256
        .ARRAYIN TILES 'A' 1 2 3
        .ARRAYIN TILES 0 $1234, -1
        .SECTION "text" FREE
        .ARRAYDB TILES "ABC"
        .arraydw NAME TILES INDICES "CA", 0
        .ARRAYDL TILES 1
        .ARRAYDD TILES 0 1 "B"
        .ARRAYDB TILES
        .ENDS
