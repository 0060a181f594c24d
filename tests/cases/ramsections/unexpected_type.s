.RAMSECTION "R"
field DB
counter DQ
.ENDS
