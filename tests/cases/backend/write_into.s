; Writing over bytes already written: silent for the same value,
; a warning for a different one, over data and over padding.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        NOP
        NOP
        B       far
        .ORG 0
        NOP
        CLRC
        .ORG 4
        NOP
far:
