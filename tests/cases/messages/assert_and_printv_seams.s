; .PRINTV of a function result inside a repetition prints each pass; an
; ldwarning or lderror assertion over labels of two sections stays a label
; difference for the linker.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.FUNCTION sq(x) x*x
.REPT 3 INDEX i
        .PRINTV DEC sq(i+1)
        .PRINT " "
.ENDR
        .PRINTV HEX sq(10)
        .PRINT "\n"
.SECTION "A" FREE
start:  .DB 1, 2
.ENDS
.SECTION "B" FREE
far:    .DB 3
.ENDS
        .ASSERT far - start == 2, ldwarning, "apart"
        .ASSERT far - start, lderror
