; A read at the end of the file fails, and nothing is written.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .FOPEN "data.bin" f
        .FSEEK f 0 END
        .DB 1
        .FREAD f v
