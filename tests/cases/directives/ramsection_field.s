.RAMSECTION "A"
counter db
.ENDS
