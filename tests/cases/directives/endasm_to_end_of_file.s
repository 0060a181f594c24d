; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
.ORG 0
.ENDASM
skipped to the end ))) {
