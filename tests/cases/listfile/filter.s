; list-file items of an .INCBIN FILTER: each chunk runs the macro, whose
; lines are marked as a macro's; the lines after it are outside again
 .MACRO double ARGS value
 .REDEFINE _out value * 2
 .ENDM
 .SECTION "S" FREE
 .INCBIN "two.bin" FILTER double
 .DB 1
 .ENDS
