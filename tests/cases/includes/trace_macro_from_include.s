; a macro defined in one included file and called two include levels deep
; in another: the error is placed in the macro's own file, then every level
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "trace_defs.i"
 .INCLUDE "trace_lvl1.i"
