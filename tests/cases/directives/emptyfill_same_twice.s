.EMPTYFILL $AA
.emptyfill $aa

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
