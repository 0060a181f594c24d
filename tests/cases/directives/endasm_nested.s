.ENDASM
.ENDASM
not assembled at all
.ASM
!! neither this
.ASM
.ORG 0

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
