; bank() outside sections after .BANK 3 is 3; a section opened there takes
; that bank, and get() answers for it.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 4
        .BANK 3 SLOT 0
        .ORG 0
        .DB bank(), bankbyte(), slot()
        .SECTION "high" FREE
        .DB bank(), get("section.priority")
        .ENDS
