; A library carries the records too, without placement.
        .SECTION "code" FREE
start:  NOP
        .ASSERT start & 1 == 0, lderror, "odd start"
        .ENDS
