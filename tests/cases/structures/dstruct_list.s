; .DSTRUCT in list form: labels and size definitions of the instance and
; its members, values written by member size, members after the list's end
; skipped, strings cut or filled, SIZE padding, nested instances and arrays
; named from their first index; a structure's own SIZE pads its instances.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .EMPTYFILL $EE
.STRUCT pt
x DB
y DW
.ENDST
.STRUCT all
b1 DB
w2 DW
l3 DL
d4 DD
text DS 3
ov .DB
last DB
.ENDST
.STRUCT wide SIZE 4
v DW
.ENDST
.STRUCT box
corner INSTANCEOF pt
arr INSTANCEOF pt 2 STARTFROM 0
.ENDST
.SECTION "DATA" FREE
full:   .DSTRUCT p INSTANCEOF pt 1, 2
short:  .DSTRUCT q INSTANCEOF pt 1
padded: .DSTRUCT r pt SIZE 5 DATA 3, 4
every:  .DSTRUCT a INSTANCEOF all $81, $8283, $848586, $87888990, "toolong", 5
refs:   .DSTRUCT f INSTANCEOF all target, target, target, target, "ab", target+1
nested: .DSTRUCT n INSTANCEOF box 1, 2, 3, 4, 5, 6
quiet:  .DSTRUCT m INSTANCEOF pt NOLABELS 7, 8
target: .DSTRUCT INSTANCEOF pt 9, 10
own:    .DSTRUCT w INSTANCEOF wide $ABCD
        .DB _sizeof_p, _sizeof_p.y, _sizeof_r, _paddingof_r, _sizeof_n.arr, _sizeof_n.arr.1
        .DB _sizeof_w, _paddingof_w
        .ENDS
