; -v and the object over a ROM of 32767 banks of 64 KiB (the largest there can be) with data only
; in the first and the last bank
        .MEMORYMAP
        SLOTSIZE $10000
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $10000
        .ROMBANKS $7FFF
        .BANK 0 SLOT 0
        .ORG 0
        .DW $1234
        .BANK $7FFE SLOT 0
        .ORG $FFFE
        .DB 1, 2
