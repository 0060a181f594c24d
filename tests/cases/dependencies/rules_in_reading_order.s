; -M alone: no progress lines, no object, only the rules: the sources in
; the order they were opened (a file included twice twice), each binary file
; once, the background image last; names as they were opened, with slashes
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .BACKGROUND "back.bin"
 .ORG 2
 .INCLUDE "a.i"
 .INCBIN "b.bin"
 .INCLUDE "c.i"
 .INCLUDE "sub\d.i"
 .INCBIN "b.bin" READ 1
 .INCLUDE "a.i"
