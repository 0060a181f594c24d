; Conditionals inside structure, enumeration and RAM section bodies choose
; members; inside a VALUES block they choose which members are given.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .EMPTYFILL $EE
        .DEFINE WIDE 1
.STRUCT pt
x DB
.IFDEF WIDE
y DW
.ELSE
y DB
.ENDIF
.ENDST
.ENUM 0
.IF WIDE == 2
NEVER DB
.ENDIF
ONLY DW
.ENDE
.RAMSECTION "R"
a DB
.IF WIDE == 2
b DD
.ELSE
c DW
.ENDIF
.ENDS
.SECTION "C" FREE
        .DSTRUCT p INSTANCEOF pt VALUES
.IFNDEF WIDE
x       .DB 1
.ELSE
y       .DW 2
.ENDIF
        .ENDST
        .DSTRUCT q INSTANCEOF pt VALUES
.IFDEF WIDE
x       .DB 3
.ENDIF
        .ENDST
        .DB _sizeof_pt, pt.y, ONLY, _sizeof_c
        .ENDS
