; A closed pointer is gone: reading from it fails.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .FOPEN "data.bin" f
        .FCLOSE f
        .FREAD f v
