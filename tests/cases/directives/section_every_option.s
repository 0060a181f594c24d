.MEMORYMAP
SLOTSIZE $1000
DEFAULTSLOT 0
SLOT 0 $0000
SLOT 1 $4000 $2000 "HIGH"
.ENDME
.ROMBANKSIZE $1000
.ROMBANKS 4
.section "A" namespace "lib" size 8 align 2 org 4 base 1 bank 3 slot "HIGH" offset 1 window 0 $100 bitwindow $ff free returnorg appendto "B" priority 3 keep
.ends
.SECTION "B" SEMISUPERFREE BANKS 0-3 AUTOPRIORITY AFTER "*:A"
.ENDS
.SECTION "C" SUPERFREE SPAN 1-2 ORGA $0FFF
.ENDS
