.DB 2
.INCLUDE "inner.i"
.DB 3
