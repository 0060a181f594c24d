; included with NAMESPACE "ns" ISOLATED by included_namespace.s
inner:
@kid:   .DW inner, @kid, ns.inner, GLOBALDEF, __label__
        .MACRO INNS
mlab:   .DW mlab
        .ENDM
        .MACRO HERE
here:   .DW here - first
        .ENDM
first:  NOP
        HERE
        .DW here - first
