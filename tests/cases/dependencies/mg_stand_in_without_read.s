; a -MG stand-in has no bytes of its own: without READ nothing is left to read
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCBIN "gone.bin"
