; Seeded random data repeats: after .SEED 5489 the generator gives its
; published first outputs 3499211612, 581869302, 3890346734, 3586334585.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .SEED 5489
        .DBRND 4, 0, 9
        .SEED 5489
        .dwrnd COUNT 2 MIN 0 MAX 1000
        .SEED 5489
        .DBRND 2, -5, 5
        .SEEDRANDOM
