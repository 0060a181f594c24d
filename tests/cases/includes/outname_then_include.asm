; .OUTNAME names a file that is included only afterwards: phase 4 must not
; write the object over that source
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .OUTNAME "named_later.i"
 .INCLUDE "named_later.i"
