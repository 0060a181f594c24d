.ENDASM

skipped
.ASM
.ORG x
