_sizeof_counter = 1
.RAMSECTION "R"
counter DW
.ENDS
