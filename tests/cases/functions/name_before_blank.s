; A built-in name takes over only when "(" follows directly: "abs (-3)" is
; the label abs followed by the operand (-3) (two items of the list), and a
; value definition of that name is its value.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DW abs (-3)
        .DEFINE min 7
        .DB min (1), min(1, 2)
