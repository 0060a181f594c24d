; A repetition cannot go on past the end of the file it began in (its
; .ENDR in the including file would jump back into the ended file and end
; the whole source there): reported at the repetition's line.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .INCLUDE "rounds_open.inc"
        .DB 3
        .ENDR
        .DB 4
