; With -c an error lets assembly go on, but no output file is written.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "CODE" FREE
        NOP
 X 5
        NOP
        .ENDS
