; seven million banks of 256 bytes, data in two of them: the report visits
; only the banks that hold something (FORCE and OVERWRITE included), not
; the whole ROM
 .MEMORYMAP
 SLOTSIZE $100
 DEFAULTSLOT 0
 SLOT 0 $0
 .ENDME
 .ROMBANKSIZE $100
 .ROMBANKS $70809A
 .BANK 0 SLOT 0
 .ORG 0
 .DB 1, 2
 .BANK 5 SLOT 0
 .ORG 4
 .DB 3
 .SECTION "forced" FORCE ORG 4
 .DB 4, 4
 .ENDS
 .SECTION "over" OVERWRITE ORG 5
 .DB 5, 5
 .ENDS
 .BANK 6000000 SLOT 0
 .SECTION "far" FREE
 .DB 6
 .ENDS
