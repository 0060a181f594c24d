; More data than SIZE allows.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "SMALL" FREE SIZE 2
        NOP
        NOP
        .ENDS
