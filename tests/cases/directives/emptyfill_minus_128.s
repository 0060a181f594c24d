.EMPTYFILL -128
.EMPTYFILL -128

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
