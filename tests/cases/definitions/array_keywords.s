; The optional keywords in every place they may stand, in any letter case.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ARRAYDEFINE NAME A SIZE 4
        .ARRAYDEF size 300 name B
        .ARRAYDEF C SIZE 1
        .ARRAYDEF NAME D 2
        .ARRAYIN NAME A INDEX 1 VALUES 10 20 30
        .ArrayIn B 299 value -5, 6
        .ARRAYOUT NAME A INDEX 2 DEFINITION A2
        .ARRAYOUT B 300 B300
        .ARRAYOUT B, 299, B299
        .ARRAYIN C 0
        .PRINT A2, " ", B299, " ", B300, "\n"
