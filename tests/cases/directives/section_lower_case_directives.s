.Section "A"
.eNdS
.ramsection "B"
.ends

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
