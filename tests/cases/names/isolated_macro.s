; An isolating macro gives its local ("_") and unnamed labels, and the
; references to them, a context per call: unique names for the linker.
; ISOLATELOCAL leaves unnamed labels shared, ISOLATEUNNAMED local ones.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .MACRO BOTH ISOLATED
_loop:  .DW _loop, +
+
        .ENDM
        .MACRO LOCALS ISOLATELOCAL
_here:  .DW _here, -
        .ENDM
        .MACRO UNNAMED ISOLATEUNNAMED
-       .DW -, _there
        .ENDM
        .SECTION "MAIN" FREE
-       BOTH
        BOTH
        LOCALS
        UNNAMED
_there:
        .ENDS
