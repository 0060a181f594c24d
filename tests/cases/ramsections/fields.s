; A RAM section with fields of several sizes, a union, an embedded
; structure with padding, an array, .ALIGN and a field named B: the labels
; stand at the offsets the fields reserve, and every named field has its
; label size for the linker and a _sizeof_ definition.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        SLOT 1 $0100 $80
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .EMPTYFILL $FF
.STRUCT pt
x DB
y DW
.ENDST
.RAMSECTION "VARS" SLOT 1 ALIGN 4
counter DW
B       DB
wide:   DD
        .ALIGN 4
buffer  DSW 3
.UNION
whole   DW
.NEXTU half
lo      DB
hi      DB
.ENDU
obj     INSTANCEOF pt SIZE 5
pair    INSTANCEOF pt 2 STARTFROM 0
spare   DS 2
last    DB
.UNION
small   DB
.NEXTU
large   DS 4
.ENDU
.ENDS
.SECTION "CODE" FREE
        .DB _sizeof_counter, _sizeof_B, _sizeof_wide, _sizeof_buffer, _sizeof_half.hi, _sizeof_obj
        .DB _paddingof_obj, _sizeof_pair, _sizeof_pair.1, _sizeof_pair.1.y, _sizeof_large
        .ENDS
