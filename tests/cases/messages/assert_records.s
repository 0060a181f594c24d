; ldwarning and lderror become assertion records for the linker, each with
; its calculation, its action and its message; nothing is checked here.
; warning and error are checked now and leave no record.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "code" FREE
start:  NOP
        .ENDS
        .ASSERT start > 2, lderror
        .ASSERT start, ldwarning, "start is zero"
        .ASSERT 2 + 3 == 5, LDWARNING
        .ASSERT 0, lderror, "always fails"
        .ASSERT 0, warning, "checked now"
        .ASSERT 1, error, "checked too"
