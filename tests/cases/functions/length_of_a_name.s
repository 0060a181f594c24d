; ".length" after a name that is no definition is the length of the name
; text, the same whether the operand is a whole expression or the name alone;
; after a string definition it is the string's length.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DEFINE text "hello"
        .DB abc.length, 1+abc.length, abc.LENGTH_UTF8, text.length, text.length+1
