; Macro arguments inside a structure body (numbered arguments for the
; structure and member names and inside a member name, a named argument as a
; size) and a .DSTRUCT VALUES block written by a macro, its member path and
; data given by arguments.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.MACRO record ARGS name, first, count
.STRUCT \1
\2 DB
\2_hi DW
buf DS count
tail DS \3
.ENDST
.ENDM
.MACRO place
        .DSTRUCT \1 INSTANCEOF \2 VALUES
\3:     .DB \4
buf:    .DB 7, 8
        .ENDST
.ENDM
        record pt, x, 2
.SECTION "C" FREE
        place obj, pt, x, 5
        .DB _sizeof_pt, pt.x_hi, pt.buf, pt.tail, _sizeof_pt.tail, _sizeof_obj.buf
.ENDS
