.ENDASM
".ASM" still skipped
.asm
.ORG $10
