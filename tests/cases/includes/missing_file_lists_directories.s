; a file found nowhere: the -I directories in order, the .INCDIR one, then
; the current directory
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCDIR "x"
 .INCLUDE "only_in_lib.i"
 .INCLUDE "nowhere.i"
