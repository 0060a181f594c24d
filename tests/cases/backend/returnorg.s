; RETURNORG puts the origin back where the section began; without it
; the code after a section follows the section's bytes.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        NOP
        .SECTION "BACK" FORCE ORG $40 RETURNORG
        NOP
        NOP
        .ENDS
after_back:
        CLRC
        .SECTION "ON" FORCE ORG $80
        NOP
        .ENDS
after_on:
        SETC
