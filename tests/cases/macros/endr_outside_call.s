; An .ENDR in a macro body does not end a round of a repetition begun
; outside the call (it would jump out of the body and leave the call
; running): inside the call no repetition is open.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO ENDS_ROUND
        .DB 8
        .ENDR
        .ENDM
        .REPT 3
        .DB 1
        ENDS_ROUND
        .DB 3
