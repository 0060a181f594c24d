; Fills: integer values in one command, labels and pending calculations once
; per copy (each copy of a calculation with a stack of its own).
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "FILLS" FREE
        .DSB 3, 7
        .DSW 2, $1234
        .DSL 1, -2
        .DSD 1, $01020304
        .DS 2, target
        .DSW 2, unknown+1
        .ENDS
