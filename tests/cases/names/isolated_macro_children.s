; An isolating macro's body starts without parent labels, in phase 3 and in
; phase 4 alike: its child label and the reference to it keep the same name.
; After the call the caller's parent is back.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .MACRO ISO ISOLATED
@x:     .DW @x
body:
@z:     .DW @z
        .ENDM
        .SECTION "MAIN" FREE
top:
        ISO
@y:     .DW @y
        .ENDS
