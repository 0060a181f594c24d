; Only .DEFINE with "(" right after the name defines a function: with a
; blank before it the name is an ordinary definition. .DELFUNCTION of an
; unknown name only warns.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE f (5)
        .DEFINE g(x) x+5
        .DELFUNCTION nothing
        .ORG 0
        .DB f, definedfunction(f), g(1), definedfunction(g)
