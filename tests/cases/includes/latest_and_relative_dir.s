; RELATIVEDIR opens a name beside the current file, LATESTDIR beside the
; last file that a search directory found
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "l.i"
 .INCLUDE "m.i" LATESTDIR
