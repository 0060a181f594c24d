; generated data larger than the whole ROM is refused before any of it is
; made: sine and cosine tables as random numbers
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .BANK 0 SLOT 0
        .ORG 0
        .DBSIN 0, 4095, 1, 100, 0
        .DWCOS 0, 2047, 1, 100, 0
        .DBCOS 0, 2000000000, 1, 100, 0
