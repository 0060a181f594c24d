; A library carries the label sizes of its RAM section fields too.
.RAMSECTION "VARS"
count   DB
table   DSW 4
.ENDS
