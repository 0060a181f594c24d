loop:
 X 5
 nop
 Y 6
 nop
