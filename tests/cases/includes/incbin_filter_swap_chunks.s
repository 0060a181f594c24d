; with a filter, SWAP reverses whole chunks: the read size must hold whole chunks
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .MACRO m
 .ENDM
 .INCBIN "ten.bin" READ 3 FILTERSIZE 2 SWAP FILTER m
