; A text that no entry starts: the message names the rest of the string.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .STRINGMAPTABLE "t" "words.tbl"
        .STRINGMAP t "AB?BA"
