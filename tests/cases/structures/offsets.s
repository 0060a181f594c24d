; Member offsets and sizes of structures and enumerations, read back
; through the bytes that a data list makes of them.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.STRUCT pt
x DB
y: DW
.ENDST
; every size keyword, plain and overlaid
.STRUCT kinds
a BYT
b2 BYTE
c WORD
dd ADDR
e DL
f LONG
g FARADDR
h DD
i DS 5
j DSB 2
k DSW 2
ll DSL 2
m DSD 2
n .DSD 3
o .DL
p DB
.ENDST
; an overlay at the start: v overlays lo and hi
.STRUCT ov
v .DW
lo DB
hi DB
.ENDST
; a union of a 2- and a 4-byte alternative, the second one named
.STRUCT un
first DB
.UNION
ww DW
.NEXTU big
dd DD
.ENDU
last DB
.ENDST
; an array counted from 0, an instance made larger by SIZE, an unnamed
; instance and an overlaid one
.STRUCT nest
arr INSTANCEOF pt 3 STARTFROM 0
obj INSTANCEOF pt SIZE 5
INSTANCEOF pt
over .INSTANCEOF pt
tail DB
.ENDST
; a structure with its own SIZE occupies it when embedded
.STRUCT wide SIZE 6
q DW
.ENDST
.STRUCT holder
one INSTANCEOF wide COUNT 2
after DB
.ENDST
.ENUM 10 DESC
A DB
B DW
.ENDE
.ENUM 10
C DB
D DW
.ENDE
.SECTION "CODE" FREE
        .DB pt.x, pt.y, _sizeof_pt, _sizeof_pt.x, _sizeof_pt.y
        .DB kinds.b2, kinds.c, kinds.dd, kinds.e, kinds.f, kinds.g, kinds.h, kinds.i, kinds.j, kinds.k
        .DB kinds.ll, kinds.m, kinds.n, kinds.o, kinds.p, _sizeof_kinds, _sizeof_kinds.i, _sizeof_kinds.k
        .DB _sizeof_kinds.ll, _sizeof_kinds.m, _sizeof_kinds.n
        .DB ov.v, ov.lo, ov.hi, _sizeof_ov
        .DB un.ww, un.big.dd, un.last, _sizeof_un, _sizeof_un.big.dd
        .DB nest.arr, nest.arr.0, nest.arr.0.x, nest.arr.2.y, _sizeof_nest.arr, _sizeof_nest.arr.1
        .DB nest.obj, nest.obj.y, _sizeof_nest.obj, _paddingof_nest.obj
        .DB nest.x, nest.y, nest.over, nest.over.y, nest.tail, _sizeof_nest
        .DB holder.one.1.q, holder.one.2.q, holder.after, _sizeof_wide, _sizeof_holder
        .DB A, B, _sizeof_B, C, D
        .ENDS
