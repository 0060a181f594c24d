; SWAP exchanges byte pairs: an odd read size is refused
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCBIN "nine.bin" SWAP
