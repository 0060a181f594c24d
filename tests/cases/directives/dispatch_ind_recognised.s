; what ".INCLUDE ... ONCE" leaves behind reads its operands and includes nothing
.ind "x.s"
.IndLude "no" "such" ONCE ISOLATED
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
