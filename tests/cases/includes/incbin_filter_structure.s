; an .INCBIN FILTER macro that places a structure instance per chunk
; (NOLABELS, so every call may place one) and takes its output from the
; structure's offsets and size
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .STRUCT pair
 low DB
 high DW
 .ENDST
 .MACRO split ARGS value, index
 .DSTRUCT INSTANCEOF pair NOLABELS DATA value & $FF, index
 .REDEFINE _out (value >> 8) + pair.high * 16 + _sizeof_pair
 .ENDM
 .INCBIN "ten.bin" READ 4 FILTERSIZE 2 FILTER split
