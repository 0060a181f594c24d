 nop
 .INCLUDE "sub/level2.i"
 bad1
