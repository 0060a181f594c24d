; the object lists every included piece with its CRC-32 (a file included
; twice under two ids); a binary include is no source file
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "dir/" "a.i"
 .INCLUDE "dir\a.i"
 .INCLUDE "b.i"
 .INCBIN "ten.bin" SKIP 2 READ -1
