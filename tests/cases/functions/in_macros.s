; Inside a macro: a text argument written \1 whose argument is a number
; gives the number as written; definedmacro() finds defined macros only;
; get("label.latest") is empty before any label, then the latest one.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO m
        .DB xmatch(\1, "$0F"), \1, tcount(\2), match(\2, "ld a , 1")
        .DB definedmacro(m), definedmacro(n)
        .ENDM
        .ORG 0
        m $0F, "ld b,2"
        .DB get("label.latest"), 9
start:
        .DW get("label.latest")
        .DB definedmacro(m), definedmacro(start)
