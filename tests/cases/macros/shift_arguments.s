; .SHIFT binds the names again as the call bound them: a label stays a
; label (a reference in the output), a number a value; with no argument
; left NARGS stays 0.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO WALK ARGS first
        .DW first
        .DB NARGS
        .SHIFT
        .DW first
        .DB NARGS
        .SHIFT
        .DW first
        .DB NARGS
        .SHIFT
        .DB NARGS
        .ENDM
        WALK here, 7, there
here:   .DB $FF
