; A word of a label of this file is left to the linker: two padding bytes and
; an unknown reference of kind 0. A word of a defined value is written now.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE value $1234
        .SECTION "data" FREE
here:   .DW here
        .DW value
        .ENDS
