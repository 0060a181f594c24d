; .REDEFINE replaces a definition of any kind, or makes a new one.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE X 1
        .REDEFINE X 2
        .PRINT X, "\n"
        .REDEF X "text"
        .PRINT X, "\n"
        .REDEF X 3
        .PRINT X + 1, "\n"
        .REDEFINE NEW = 9
        .PRINT NEW, "\n"
