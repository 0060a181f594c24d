; A file included with NAMESPACE and ISOLATED: its labels and references
; take the namespace, child labels hang below the namespaced parent, a
; global definition stays visible, __label__ is the namespaced latest label,
; its macros give their labels the namespace wherever they are called, and
; a difference phase 1 computes there finds them. The including file and
; another included file refer to those labels by their full names.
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
        .INCLUDE "ns_piece.i" NAMESPACE "ns" ISOLATED
        ns.INNS
        .DW ns.inner, ns.inner@kid, outer, ns.here - ns.first
        .INCLUDE "ns_user.i"
        .ENDS
