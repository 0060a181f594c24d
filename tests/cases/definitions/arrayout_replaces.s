; .ARRAYOUT replaces a definition of any kind.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ARRAYDEF T 4
        .ARRAYIN T 3 77
        .DEFINE X "text"
        .ARRAYOUT T 3 X
        .PRINT X + 1, "\n"
