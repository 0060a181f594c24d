.SECTION "A" FORCE ORG $100
.ENDS

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
