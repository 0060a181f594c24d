; A namespaced, isolated piece of source (opened by the marker that an
; included file with NAMESPACE and ISOLATED gets in front of it): its labels
; and references take the namespace, child labels hang below the namespaced
; parent, a global definition stays visible, and a macro defined there
; keeps the namespace for its labels wherever it is called.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE GLOBALDEF 7
        .SECTION "MAIN" FREE
outer:
.CHANGEFILE 1 NAMESPACE ns 1
inner:
@kid:   .DW inner, @kid, ns.inner, GLOBALDEF
        .MACRO INNS
mlab:   .DW mlab
        .ENDM
.E
        ns.INNS
        .DW ns.inner, ns.inner@kid, outer
        .ENDS
