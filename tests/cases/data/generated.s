; Sine and cosine tables, truncated toward zero.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DBSIN 0, 3, 90, 100, 0
        .dwsin ANGLE 450, 0, 0, 1000, 0
        .DWCOS 0, 1, 180, 1000, 0.5
        .DBCOS 0, 2, 90, 100, 27
