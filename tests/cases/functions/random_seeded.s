; random() after .SEED 5489: the generator's first number is 3499211612
; ($D091BB5C), so random(0, 9) is 2. Over the whole 32-bit range the number
; itself is added to min; one less than the whole range takes it modulo
; $FFFFFFFF. The bounds may be expressions.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .SEED 5489
        .DB random(0, 9)
        .SEED 5489
        .DD random($80000000, $7FFFFFFF)
        .SEED 5489
        .DD random(-2147483647, $7FFFFFFF)
        .SEED 5489
        .DD random(0, $7FFFFFFF)
        .SEED 5489
        .DB random(1+1, 3*2)
