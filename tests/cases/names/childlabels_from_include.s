; A CHILDLABELS macro called from an included file hangs its labels below
; the label current there, also when the file has a namespace: references
; to them from the body and from the file, and a difference that phase 1
; computes, name the same labels.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .MACRO WAIT CHILDLABELS
loop:   .DW ?loop
@inner: .DW ?@inner
        .ENDM
        .SECTION "MAIN" FREE
        .INCLUDE "wait_caller.i"
        .INCLUDE "wait_caller.i" NAMESPACE "ns" ISOLATED
        .DW top@loop, ns.top@after
        .ENDS
