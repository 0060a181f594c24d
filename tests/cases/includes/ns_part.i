; a piece read inside a namespace
start: .DW start, helper
helper: nop
 .INCLUDE "ns_inner.i"
