; Every value form of .DEFINE and its aliases, printed back.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE EMPTY
        .DEFINE WITH_EQUALS = 5
        .DEF HEXED $1F
        .EQU TEXT "abc"
        .DEFINE LIST "AB", 300
        .DEFINE BYTES 1, 2
        .DEFINE BIG 300
        .DEFINE NEGATIVE -2
ASSIGNED = 7
TOO: = 8
        .PRINT EMPTY, " ", WITH_EQUALS, " ", HEXED, " ", TEXT, " ", BIG, " ", NEGATIVE, "\n"
        .PRINT ASSIGNED, " ", TOO, "\n"
        .PRINT LIST, "|", BYTES, "\n"
