 nop
 /* open
