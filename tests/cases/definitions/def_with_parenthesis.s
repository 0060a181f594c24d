; Only the spelling .DEFINE takes a "(" after the name: to .DEF it is the
; start of the value, a calculation that cannot be followed by more.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEF F(a) a
