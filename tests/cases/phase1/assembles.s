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
