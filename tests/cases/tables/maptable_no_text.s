; A map line with nothing after "=" but its line break.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .STRINGMAPTABLE "t" "no_text.tbl"
