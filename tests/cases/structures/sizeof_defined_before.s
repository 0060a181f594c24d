_sizeof_s.x = 4
.STRUCT s
x DB
.ENDST
