; An object needs its ROM banks.
        .SECTION "CODE" FREE
        NOP
        .ENDS
