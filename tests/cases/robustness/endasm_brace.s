; .ENDASM followed by a "}" skips to the end of the file: only the first
; .DB is assembled
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DB 1
.ENDASM }
        .DB 2
