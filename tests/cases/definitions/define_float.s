; A fraction is kept: twice RATIO is 3, not 2.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE RATIO 1.5
        .PRINT RATIO * 2, " ", RATIO, "\n"
