.MACRO broken
 nop
 bogus
.ENDM
