.Section "A"
.eNdS
.ramsection "B"
.ends
