 nop
 .INCLUDE "trace_lvl2.i"
