 nop
 bad2
