; A library has no banks: its ROM total is 0 and so is the percentage.
 .SECTION "code" FREE
 .DW 1, 2, 3
 .ENDS
 .SECTION "anywhere" SUPERFREE
 .DB 4
 .ENDS
 .RAMSECTION "vars" SIZE 6
 .ENDS
