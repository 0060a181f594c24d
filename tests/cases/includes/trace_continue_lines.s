; with -c every error is reported where it stands, and the lines after an
; include keep their own numbers
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "level1.i"
 bad3
