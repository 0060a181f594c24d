; What an include splices stays in the text, so each round of a repetition
; reads every piece spliced before it. ONCE rewrites the directive after
; its first reading: once.i is spliced once and read in all three rounds.
; Without ONCE every round splices one more copy: twice.i 1 + 2 + 3 times.
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .REPT 3
 .INCLUDE "once.i" ONCE
 .INCLUDE "twice.i"
 .ENDR
