; with -MG, a filter macro reads more of the missing file it is filtering:
; the stand-in's zero bytes grow while the filter still reads them
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .MACRO again ARGS value, index
 .IF index == 0
 .INCBIN "gone.bin" READ 20
 .ENDIF
 .REDEFINE _out value + index
 .ENDM
 .INCBIN "gone.bin" READ 4 FILTER again
