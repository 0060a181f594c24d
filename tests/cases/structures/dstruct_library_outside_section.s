; A library takes the labels of an instance only inside a section.
.STRUCT pt
x DB
.ENDST
.SECTION "A"
.DB 1
.ENDS
.DSTRUCT p INSTANCEOF pt 1
