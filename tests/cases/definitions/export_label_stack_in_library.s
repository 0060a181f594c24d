; "label EXPORT" gives an exported stack definition holding the label.
        .DEFINE ENTRY start EXPORT
        .SECTION "code" FREE
start:  NOP
        .ENDS
