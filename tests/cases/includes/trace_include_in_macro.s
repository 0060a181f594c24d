; an error in a file that a macro's body includes, the macro being called
; from an included file: every include and the call are in the trace
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .MACRO load
 .INCLUDE "sub/bad.i"
 .ENDM
 .INCLUDE "calls_load.i"
