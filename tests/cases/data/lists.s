; Byte, word, long and double-word lists outside sections: integers, strings,
; labels (left to the linker) and an expression of a placed label.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG $10
start:  .DB 255, -128, "AB", 0, "\xff"
        .DW 1, "x"
        .WORD $1234, -2, start+1
        .DL $123456, -1
        .DD $89ABCDEF, start
        .BYTE start
