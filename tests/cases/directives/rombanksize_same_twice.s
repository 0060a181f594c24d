.ROMBANKSIZE $400
.banksize $400

; the ROM banks that every object needs
.ROMBANKS 1
