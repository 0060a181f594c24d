; A RAM section body with conditionals (decided by definitions, by is() and
; by get() of the open section), an instance of a structure that holds a
; union, and fields named by macro arguments: the labels stand where the
; chosen fields are, and every one of them has its label size.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        SLOT 1 $0100 $80
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE WIDE 1
.STRUCT cell
kind DB
.UNION
value DW
.NEXTU parts
lo DB
hi DB
.ENDU
.ENDST
.MACRO vars ARGS name, field, single, count
.RAMSECTION "\1" SLOT 1 PRIORITY 7 OFFSET 2 ALIGN 4 SEMIFREE
head DB
.IF WIDE == 1
wide DW
.ELSE
narrow DB
.ENDIF
.IFDEF NOT_DEFINED
never DB
.ENDIF
.IF is("insidesection") && get("section.priority") == 7 && get("section.offset") == 2
\2 DS count
.ENDIF
.IF get("section.alignment") == 4 && get("section.type") == "RAM_SEMIFREE"
cells INSTANCEOF cell 2
.ENDIF
.IF get("section.name") == "other"
one DB
.ELSE
\3 INSTANCEOF cell
.ENDIF
.ENDS
.ENDM
        vars "VARS", buffer, single, 3
.SECTION "C" FREE
        .DB is("insidesection"), _sizeof_buffer, _sizeof_cells, _sizeof_single.parts.hi
.ENDS
        .ORG 0
        .DB is("insidesection")
