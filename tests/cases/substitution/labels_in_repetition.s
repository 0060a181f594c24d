; Label names built in a repetition inside a macro: a macro argument (a
; name, a string, a number) and the INDEX substituted into the name, also
; inside a formatted {}; the labels are referred to by their built names
; inside and after the call, and phase 1 measures between two of them.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .MACRO TABLE
        .REPT \3 INDEX i
\1_{i}: .DW \1_{i}
\2_{\4+i}_{%.2X{\4*16+i}}: .DB i
        .ENDR
        .ENDM
        .SECTION "MAIN" FREE
        TABLE row, "entry", 3, 1
        .DW row_2, entry_3_12, row_2 - row_0
        .ENDS
