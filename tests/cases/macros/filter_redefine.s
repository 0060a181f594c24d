; A filter macro that computes its result per item with .REDEFINE _out:
; numbers and string characters with their index, words, and a label item
; whose result stays a calculation for the linker.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO DOUBLE
        .REDEFINE _out \1 * 2 + \2
        .ENDM
        .MACRO NEXT ARGS item
        .REDEFINE _out item + 1
        .ENDM
        .DBM DOUBLE 1, 2, "AB"
        .DWM DOUBLE $1000, 5
        .DWM NEXT there, 7
there:  .DB _out
