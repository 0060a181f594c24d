; Lines read before an include with ONCE: the directive is rewritten after
; the file is read in, and the file's own text (an "INC" in it, which the
; rewrite looks for) stays as it was.
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
start: .DW $1111, $2222, $3333, $4444, $5555, $6666, $7777
 .DW start, start+1, start+2, start+3, start+4, start+5
 .INCLUDE "once_words.i" ONCE
 .DW $9999
