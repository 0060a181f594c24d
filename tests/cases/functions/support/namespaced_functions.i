; Functions and a structure defined in a file included under a namespace.
.FUNCTION twice(x) x*2
.FUNCTION after_here(x) here+x
.STRUCT pt
x DB
y DW
.ENDST
here:   .DB twice(3), _sizeof_pt, _sizeof_pt.y
        .DW after_here(1)
