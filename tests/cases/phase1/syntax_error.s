start:
 nop
 X 5
