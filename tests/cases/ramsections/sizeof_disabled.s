; With -s no size definitions are made and no label sizes are written:
; the names stay free for definitions of the source's own.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.STRUCT pt
x DB
y DW
.ENDST
.RAMSECTION "VARS"
counter DW
obj     INSTANCEOF pt SIZE 5
.ENDS
_sizeof_pt = 7
_sizeof_pt.y = 8
_sizeof_counter = 9
_paddingof_obj = 10
.SECTION "CODE" FREE
        .DB _sizeof_pt, _sizeof_pt.y, _sizeof_counter, _paddingof_obj, pt.y
        .ENDS
