        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ARRAYDEF T 256
        .ARRAYIN T 3 $1000000
        .SECTION "text" FREE
        .ARRAYDL T 3
        .ENDS
