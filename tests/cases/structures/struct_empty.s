.STRUCT nothing
.ENDST
