.STRUCT s
x .dsl
.ENDST
