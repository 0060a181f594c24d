; A RAM section with FORCE and ORG starts at its ORG; its initial phase 1
; start of 0 is no recorded start and fails no check.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        SLOT 1 $0100
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1

        .RAMSECTION "vars" FORCE ORG $10 SLOT 1 KEEP
        .ENDS
