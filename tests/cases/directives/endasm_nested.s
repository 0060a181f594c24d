.ENDASM
.ENDASM
not assembled at all
.ASM
!! neither this
.ASM
.ORG 0
