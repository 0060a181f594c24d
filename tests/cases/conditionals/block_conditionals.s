; Conditionals inside the .MEMORYMAP and .ROMBANKMAP blocks choose their
; lines; a level may stay open across the end of a block.
        .DEFINE WIDE 1
        .MEMORYMAP
        .IFDEF WIDE
        SLOTSIZE $200
        .ELSE
        SLOTSIZE $100
        .ENDIF
        DEFAULTSLOT 0
        SLOT 0 $0000
        .IF 0
        SLOT 1 $8000
        .ELIF 1
        SLOT 1 $4000 $200 "high"
        .ENDIF
        .IF 1
        .ENDME
        .ENDIF
        .ROMBANKMAP
        BANKSTOTAL 2
        .ifndef WIDE
        BANKSIZE $100
        .else
        BANKSIZE $200
        .endif
        BANKS 2
        .ENDRO
        .BANK 1 SLOT 1
        .ORG 0
        .DB 1
