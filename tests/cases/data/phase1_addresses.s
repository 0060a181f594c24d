; Phase 1 knows label distances past instructions (a branch counts 4),
; child labels, and sections with and without RETURNORG.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
main:   NOP
@loop:  B main
@@inner: .DW @@inner - main, @loop - main
before: .DB 1
        .SECTION "R" SEMIFREE RETURNORG
        .DB 1, 2, 3
        .ENDS
        .SECTION "N" SEMIFREE
        .DB 4, 5
        .ENDS
after:  .DW after - before
        .SECTION "CODE" FREE
start:  NOP
        B start
next:   .DW next - start
        .ENDS
