; Debugger symbols and breakpoints become label records of kinds 1 and 2,
; inside a section with section-relative addresses, outside with the
; address in the bank.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 4
        NOP
        .SYM outside
        .BR
        .SECTION "code" FREE
main:   NOP
        .SYMBOL inner
        .BREAKPOINT
        NOP
        .ENDS
