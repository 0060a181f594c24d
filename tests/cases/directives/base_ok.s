.BASE 2

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
