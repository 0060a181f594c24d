; a conditional that fails inside an .ASCIITABLE block fails the block
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .ASCIITABLE
        MAP "a" = 1
        .ENDIF
        .ENDA
