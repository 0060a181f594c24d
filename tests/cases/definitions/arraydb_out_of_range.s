; An element of 300 does not fit a byte; the message names the character.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ARRAYDEF T 256
        .ARRAYIN T 'B' 300
        .SECTION "text" FREE
        .ARRAYDB T "AB"
        .ENDS
