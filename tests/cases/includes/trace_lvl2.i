 nop
 nop
 broken
