.ENDASM
".ASM" still skipped
.asm
.ORG $10

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
