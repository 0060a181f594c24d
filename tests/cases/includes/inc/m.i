 .DW 3
