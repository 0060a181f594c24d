; An object file: bytes outside sections, a FORCE and a FREE section,
; labels and a child label, branches, jumps and immediates.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        SLOT 1 $6000 $800 NAME "RAM"
        .ENDME

        .ROMBANKSIZE $1000
        .ROMBANKS 2

        .BANK 0 SLOT 0
        .ORG 0
        NOP
        NOP
        .ORG 8
        CLRC

        .SECTION "code" FORCE ORG $10
entry:  MVII    #table, R1
@again: B       @again
        J       helper
        MVII    #LATER, R2
        .ENDS

        .SECTION "lib" FREE
helper: JR      R5
table:  NOP
        .ENDS

LATER = $1234
