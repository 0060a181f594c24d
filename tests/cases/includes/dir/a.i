 .DW $A1
