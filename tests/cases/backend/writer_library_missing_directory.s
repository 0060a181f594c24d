; The library cannot be created either.
        .SECTION "CODE" FREE
start:  B       start
        .ENDS
