 .SECTION "code" FREE
 .DW 1
 .ENDS
