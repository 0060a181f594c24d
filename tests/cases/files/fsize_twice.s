; .FSIZE makes a new definition: the same name twice fails.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .FOPEN "data.bin" f
        .FSIZE f s
        .FSIZE f s
