; A child label after a section-local "_" label hangs below it in every phase:
; the differences that phase 1 computes name the same labels as phase 3.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
main:
@x:     NOP
_loc:   NOP
@x:     NOP
        .DW main@x - main, @x - main, _loc@x - main
        .ENDS
