; Function calls as .DSTRUCT values: a value the linker must compute (a user
; function or a built-in over a label of another section) stays a
; calculation in the list form and in the VALUES form, and one that is known
; now is written; a call in the first value does not make the header's
; names an expression.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.STRUCT pair
first DW
second DB
.ENDST
.FUNCTION twice(x) x*2
.FUNCTION from_far(x) far-x
.SECTION "C" FREE
        .DSTRUCT one INSTANCEOF pair twice(far), twice(3)
        .DSTRUCT two pair min(far, 9), lobyte(far)
        .DSTRUCT three INSTANCEOF pair VALUES
second: .DB from_far(1)
first:  .DW twice(far)+1
        .ENDST
.ENDS
.SECTION "D" FREE
far:    .DB 1
.ENDS
