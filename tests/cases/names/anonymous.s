; Anonymous labels keep their written names for the linker, which resolves
; "-" backwards and "+" forwards; "__" is reached with _b and _f. They stay
; off the label stack: "@kid" is still a child of "top".
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
top:
-       .DW +, -
__      .DW _f, _b
+       .DW -, __
-       .DW +, _b
__
+
@kid:   .DW _f, @kid
__:
        .ENDS
