; FILTER runs the macro once per chunk: its arguments are the chunk's value
; (little-endian, big-endian with SWAP), its index and the chunk size
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 ; each run writes the chunk's value and index; the output step then
 ; writes _out as wide as a chunk
_out = $77
 .MACRO show ARGS value, index, size
 .DD value
 .DB index, size
 .ENDM
 .INCBIN "ten.bin" SKIP 8 FILTER show
 .INCBIN "ten.bin" READ 4 FILTERSIZE 2 FILTER show
 .INCBIN "ten.bin" READ 4 FILTERSIZE 2 SWAP FILTER show
 .INCBIN "ten.bin" READ 3 FILTERSIZE 3 SWAP FILTER show
