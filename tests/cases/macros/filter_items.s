; A filter macro runs once per data item: a string gives one item per
; character. Each run writes its item and index; the output step then
; writes _out with the directive's width. .FILTER writes nothing itself.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
_out = $12
        .MACRO ITEM ARGS value, index
        .DB value, index, NARGS
        .ENDM
        .DBM ITEM "AB", 3
        .DWM ITEM 7
        .FILTER ITEM 1, 2
        .DB $FF
