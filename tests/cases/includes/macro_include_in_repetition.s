; a macro whose body includes a file, called in each round of a repetition:
; the saved positions move with every splice, so each round repeats the
; right text (the second call reads the first call's piece too)
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .MACRO load
 .DW $01
 .INCLUDE "body.i"
 .DW $02
 .ENDM
 .REPT 2
 load
 .DW $03
 .ENDR
 .DW $04
