; One line of standard input per .INPUT: numbers in three bases become
; values, anything else (also a number followed by more) a string. Leading
; blanks are skipped; a carriage return ends the line.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .INPUT HEX_VALUE
        .INPUT BIN_VALUE
        .INPUT DEC_VALUE
        .INPUT TEXT
        .INPUT SPACED
        .INPUT CRLF
        .INPUT DOLLAR_ONLY
        .PRINT HEX_VALUE + 1, " ", BIN_VALUE + 1, " ", DEC_VALUE + 1, " ", CRLF + 1, "\n"
        .PRINT "[", TEXT, "] [", SPACED, "] [", DOLLAR_ONLY, "]\n"
