; Child labels hang below the latest label of the level above; a reference
; from a deeper level names the full label, "@@" under "@" goes two deep.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .SECTION "MAIN" FREE
main:
@loop:
        NOP
@@inner:
        .DW @loop, @@inner
@@@deepest:
        .DW @loop, @@inner, @@@deepest, main@loop@inner
@next:
        .DW @@inner
other:
        .DW @next, @@x
        .ENDS
