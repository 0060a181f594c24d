; Sixteen expressions nested in one another (fifteen calls of abs() around
; -1, each argument an expression of its own) are the deepest one goes.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DB abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(abs(-1)))))))))))))))
