; Nothing but the memory map and the banks: every count is zero.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
