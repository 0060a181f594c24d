; A directory stands where the output should go: no file is left behind,
; not even a temporary one, and the run fails.
        .MEMORYMAP
        DEFAULTSLOT 0
        SLOT 0 $5000 $100
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "CODE" FREE
start:  NOP
        B       start
        .ENDS
