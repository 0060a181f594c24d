; Phase 3 reports the size of every block, nested ones too.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .BLOCK "outer"
        NOP
        .BLOCK "inner"
        .DB 1, 2, 3
        .ENDB
        .ENDB
