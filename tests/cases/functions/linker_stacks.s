; What only the linker can compute stays a calculation: a built-in over an
; unknown label keeps its operator after its arguments, bank() and slot() of
; a label are never computed here, a user function over an unknown label
; stores its substituted body, and sum(b+1, 5) keeps the b of its first
; argument (only the parameter b of the body becomes 5).
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .FUNCTION twice(x) x*2
        .FUNCTION sum(a,b) a+b
        .SECTION "CODE" FREE
        .DW min(far, 3)+1
        .DW -abs(far)
        .DW bank(far), slot(5)
        .DW twice(far)
        .DW sum(b+1, 5)
        .ENDS
