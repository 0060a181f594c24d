 nop
 bad
