; an .ENDASM that runs to the end of an included file leaves its end marker
; to close the file: the isolated file around it stays isolated, so its
; reference to "outside" after the inner include is still "o.outside"
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "endasm_outer.i" NAMESPACE "o" ISOLATED
outside: nop
