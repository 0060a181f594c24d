        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO F
        .ENDM
        .dwm F
