; list-file data through two include levels, a macro and a repetition
.MACRO TWO
.DB \1, \1
.ENDM
.SECTION "CODE" FREE
.DB 1
.INCLUDE "outer.i"
.DB 9
.ENDS
