.STRUCT s
x .ds
.ENDST
