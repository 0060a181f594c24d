; RAM sections whose bodies reserve real fields (bytes, words, a block, two
; instances of a structure, a union): the report counts the sizes of the
; bodies, per slot and bank
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 SLOT 1 $8000 $100 NAME "scratch"
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .STRUCT point
 x DW
 y DW
 .ENDST
 .RAMSECTION "vars" SLOT 1 BANK 0
 counter DB
 pos INSTANCEOF point 2
 buffer DS 5
 .UNION
 wide DD
 .NEXTU
 narrow DB
 .ENDU
 .ENDS
 .RAMSECTION "flags" SLOT 1 BANK 2
 flag DB
 pair DSW 2
 .ENDS
 .ORG 0
 .DW counter, pos.2.y, flag
