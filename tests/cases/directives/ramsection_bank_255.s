.RAMSECTION "A" BANK 255
.ENDS

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
