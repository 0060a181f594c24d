; the files of .FOPEN and .STRINGMAPTABLE are listed under the names they
; were opened as: through -I, through .INCDIR, and (with -MG) a missing one
; under the name asked for; a file opened twice is listed once
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCDIR "sub"
 .FOPEN "values.bin" f
 .FSIZE f size
 .FREAD f first
 .FOPEN "values.bin" f
 .FOPEN "gone.bin" g
 .FSIZE g gone_size
 .STRINGMAPTABLE glyphs "glyphs.tbl"
 .STRINGMAPTABLE lost "gone.tbl"
 .STRINGMAP glyphs "ABA"
 .DW size, first, gone_size
