; -k keeps an empty section with its label.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "EMPTY" FREE APPENDTO "FULL"
nothing:
        .ENDS
        .SECTION "FULL" FREE
something:
        NOP
        .ENDS
