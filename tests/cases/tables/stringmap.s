; String maps: the longest text wins (AB over A), of two equal texts the one
; further down the file (4243), an odd number of digits makes the first one
; a byte alone (123), escapes in the texts, table names in any letter case
; and the newest table of a name.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .STRINGMAPTABLE "words" "words.tbl"
        .STRINGMAP "WORDS" "ABA"
        .STRINGMAP words "xB\t~"
        .STRINGMAPTABLE "words" "other.tbl"
        .STRINGMAP "words" "ZZ"
