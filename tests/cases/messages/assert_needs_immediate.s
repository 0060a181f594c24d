; A condition that is not known now can only be left to the linker.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "code" FREE
start:  NOP
        .ENDS
        .ASSERT start > 2
