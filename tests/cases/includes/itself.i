 nop
 .INCLUDE "itself.i"
