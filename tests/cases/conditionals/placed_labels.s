; Conditions on labels that phase 1 has already placed: outside sections
; and in FORCE sections a label's address is its slot's start plus its
; offset; in any section the distance between two of its labels is known.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $1000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1

        .ORG $10
start:  .DB $01
        .IF start == $1010
        .DB $02
        .ENDIF
        .IF start > $1010
        .DB $F0
        .ELSE
        .DB $03
        .ENDIF
        .IFEQ start+1 $1011
        .DB $04
        .ENDIF

        .ORG $40
        .SECTION "fixed" FORCE
fixed:  .DB $05
        .IF fixed == $1040
        .DB $06
        .ENDIF
        .ENDS

        .SECTION "free" FREE
first:  .DB $07, $08, $09
second: .DB $0A
        .IF second - first == 3
        .DB $0B
        .ENDIF
        .ENDS
