 .INCLUDE "endasm_inner.i"
later: .DW later, outside
