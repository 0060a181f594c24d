; A false branch that holds the text of a file included there by an earlier
; round of a repetition or an earlier macro call skips that piece whole: its
; conditionals and its end do not count for the branch, and the lines after
; the branch keep their numbers (the labels' lines show them).
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
        .REPT 2 INDEX i
        .IF i == 0
        .INCLUDE "piece.i"
        .ELSE
        .DB $44
        .ENDIF
round_{i}:
        .ENDR
        .MACRO MAYBE
        .IFDEFM \1
        .INCLUDE "piece.i"
        .ENDIF
call_\@: .DB $55
        .ENDM
        MAYBE 1
        MAYBE
        .ENDS
