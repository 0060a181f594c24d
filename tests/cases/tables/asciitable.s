; .ASCIITABLE: a range given by one-letter strings, a single byte, a start
; on the line after MAP, conditionals-free blocks in any letter case, and a
; new table that starts again from the identity.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASCIITABLE
        MAP "A" TO "Z" = 1
        MAP 'a' = 200
        MAP
            "0" TO "1" = $30 + 10
        .ENDA
        .ASC "AZa01b"
        .asctable
        map 'b' = 7
        .enda
        .ASC "Ab"
