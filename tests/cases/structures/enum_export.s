; .ENUM EXPORT puts every member and its size definition on the export list.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.ENUM $20 EXPORT DESC
RED   DB
GREEN DSW 2
.ENDE
