; -MG: a missing include is empty and a missing binary file holds zeros;
; both are listed under the names asked for
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "gone.i"
 .INCBIN "gone.bin" SKIP 2 READ 4
 .INCLUDE "a.i"
