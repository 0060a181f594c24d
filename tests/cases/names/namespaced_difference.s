; Inside a namespaced, isolated piece a macro gives its labels the namespace in
; phase 1; the difference that phase 1 computes finds them under that name.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
.CHANGEFILE 1 NAMESPACE ns 1
        .MACRO INNS
mlab:   .DW mlab
        .ENDM
first:  NOP
        INNS
        .DW mlab - first
.E
        .ENDS
