; The mode is START, CURRENT or END, on the same line.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .FOPEN "data.bin" f
        .FSEEK f 0
        .DB 1
