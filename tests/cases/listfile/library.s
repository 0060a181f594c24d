; A library with list-file data: the lines before the first section are
; items outside sections without bytes.
        .SECTION "LIB" FREE
        .DB 1
        .DW 2
        .ENDS
        .SECTION "MORE" FREE
        .DB 3
        .ENDS
