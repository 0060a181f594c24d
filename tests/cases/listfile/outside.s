; List-file items outside sections: one per line, with the bytes of the
; line before (the .DB 1, 2 line's two bytes go with the line after it),
; where those bytes began, and the running index; .ORG moves the address.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $1000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG $10
        .DB 1, 2
        .DB 3
        .DW $405
        .ORG $40
        .DSB 3, 9
        .DB 6
