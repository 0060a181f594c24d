first: .DW first
 .ENDASM
  nothing here is read: .DW
