.SECTION "A"
.ENDS
.RAMSECTION "B"
.ENDS

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
