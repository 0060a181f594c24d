; A CHILDLABELS macro's labels become children of the label current at the
; call, one level below it; "?name" refers to them ("?@x" to a child of
; theirs). After the call the level is the caller's again.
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
top:
        WAIT
@after: .DW @after
other:
@kid:
        WAIT
@@next: .DW @@next
        .ENDS
