.memorymap
slotsize $100
defaultslot 0
slot 0 start 0 size $100 name "A"
.endme

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
