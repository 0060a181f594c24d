 .DW 2
