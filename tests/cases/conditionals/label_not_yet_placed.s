; a label that phase 1 has not met yet has no address for a condition
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $1000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .IF later == $1000
        .ENDIF
later:  .DB 1
