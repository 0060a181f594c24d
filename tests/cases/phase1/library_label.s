start:
 nop
