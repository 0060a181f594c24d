; .DSTRUCT in VALUES form: members given in any order through data
; directives land at their offsets, members left out keep the fill value,
; labels follow at .ENDST; paths into nested instances, arrays (named from
; their first index) and union alternatives, named and unnamed.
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
.STRUCT rec
tag DB
.UNION
word DW
.NEXTU bytes
lo DB
hi DB
.ENDU
pos INSTANCEOF pt
arr INSTANCEOF pt 2 STARTFROM 0
.ENDST
.SECTION "DATA" FREE
        .DSTRUCT p INSTANCEOF pt VALUES
y:              .DW 7
        .ENDST
        .DSTRUCT r INSTANCEOF rec SIZE 14 VALUES
arr.1.y         .DW $1234
bytes.hi        .DB $22
tag             .DB 1
pos.x           .DB 2
arr.0           .DB 3, 4, 5
        .ENDST
        .DSTRUCT INSTANCEOF pt NOLABELS VALUES
x               .DB 9
        .ENDST
        .DB _sizeof_r, _paddingof_r, _sizeof_r.bytes.hi, _sizeof_r.arr.0
        .ENDS
