; .ALIGN pads to the next multiple: with an origin outside sections, with
; fill bytes inside sections (FORCE: by the absolute address).
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .EMPTYFILL $AA
        .ORG 6
        .ALIGN 4
here:   .DB 1
        .ALIGN 2
        .DB 2
        .SECTION "FORCED" FORCE
        .ALIGN 4
        .DB 3
        .ALIGN 2
        .DB 4
        .ENDS
        .SECTION "FREE" FREE ALIGN 8
        .DB 5, 6, 7
        .ALIGN 8
        .DW $0808
        .ENDS
