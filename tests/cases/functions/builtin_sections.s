; get() and is() inside a section of each kind, and is() outside.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DB is("insidesection")
        .SECTION "free" FREE PRIORITY 5 ALIGN 2
        .DB is("InsideSection"), get("section.priority"), get("section.alignment"), get("section.offset")
        .DB get("section.name"), get("SECTION.TYPE")
        .ENDS
        .SECTION "forced" FORCE
        .DB is("insidesection"), get("section.type")
        .ENDS
        .SECTION "over" OVERWRITE
        .DB get("section.type")
        .ENDS
        .SECTION "semi" SEMIFREE
        .DB get("section.type")
        .ENDS
        .SECTION "sub" SEMISUBFREE
        .DB get("section.type")
        .ENDS
        .SECTION "super" SUPERFREE
        .DB get("section.type")
        .ENDS
        .SECTION "ssf" SEMISUPERFREE BANKS 0
        .DB get("section.type")
        .ENDS
        .SECTION "BANKHEADER"
        .DB get("section.type"), get("section.name")
        .ENDS
