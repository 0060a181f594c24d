; .ENUMID 0 STEP 2 then A and B gives 0 and 2; a new start value restarts
; the sequence with step 1.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .ENUMID 0 STEP 2
        .ENUMID A
        .ENUMID B
        .ENUMID 100
        .ENUMID C
        .ENUMID D
        .ENUMID -1 STEP -3
        .ENUMID E
        .ENUMID F
        .PRINT A, " ", B, " ", C, " ", D, " ", E, " ", F, "\n"
