; Each section's items start with the file it opened in; the index runs on
; through all sequences. A RETURNORG section puts the address back, a RAM
; section (kept empty with -k) carries no list-file data.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $1000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 4
        .DB 1
        .SECTION "CODE" FREE
        .DB 2, 3
        .DW $405
        .ENDS
        .DB 6
        .SECTION "BACK" FORCE RETURNORG
        .DB 7
        .ENDS
        .DB 8
        .RAMSECTION "VARS" SLOT 0
        .ENDS
