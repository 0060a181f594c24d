 .DW $B2
