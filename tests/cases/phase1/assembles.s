; labels, assignments and instructions that phase 1 accepts
start:
loop:nop
 X = 5
Y=6
 Z: = $100
 MVII #$1234, R1
 SDBD
 MVII #$1234, R1
 J start
R1_loop: B R1_loop
 BEXT 3, loop
 NOPP
 SIN 2
 MVO R2, Z
 JSRE R4, $FFFF

; the memory map and the ROM banks that every object needs
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
