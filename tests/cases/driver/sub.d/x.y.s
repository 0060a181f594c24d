start:
 nop

; the memory map and the ROM banks that every object needs
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
