; Three ROM banks and two RAM slots for the usage report.
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 SLOT 1 $8000 $100 NAME "scratch"
 SLOT 2 $9000 $400
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 3

 .BANK 0 SLOT 0
 .ORG 0
 .DB 1, 2, 3, 4
 .ORG 8
 .DB 5
 ; FORCE bytes take their place first
 .SECTION "forced" FORCE ORG $10
 .DW 1, 2
 .ENDS
 ; OVERWRITE bytes count only where nothing stands yet: "over2" lies over
 ; two bytes of "forced" and all of "over1", so those six are overlaps
 .SECTION "over1" OVERWRITE ORG $14
 .DW 3, 4
 .ENDS
 .SECTION "over2" OVERWRITE ORG $12
 .DW 5, 6, 7, 8
 .ENDS
 .SECTION "free" FREE
 .DB 9, 9, 9
 .ENDS

 ; bank 1 holds nothing: no lines, but its size counts in the summary

 .BANK 2 SLOT 0
 .SECTION "anywhere" SUPERFREE
 .DW 8
 .ENDS
 .SECTION "local" SEMIFREE
 .DB 7
 .ENDS

 .RAMSECTION "vars" SLOT 1 BANK 0 SIZE 16
 .ENDS
 .RAMSECTION "more" SLOT 1 BANK 0 SIZE 8
 .ENDS
 .RAMSECTION "high" SLOT 2 BANK 3 SIZE 4
 .ENDS
