; The comparing openers, each with a true and a false test: a .DB marks
; every branch that is assembled.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1

; integers compare as signed 32-bit numbers ($FFFFFFFF is -1)
        .IFLE -1 1
        .DB $01
        .ENDIF
        .IFLE $FFFFFFFF 0
        .DB $02
        .ENDIF
        .IFGR 1, -1
        .DB $03
        .ENDIF
        .IFGR 2 2
        .DB $F0
        .ENDIF
        .IFEQ 6 2*3
        .DB $04
        .ENDIF
        .IFNEQ 6 6
        .DB $F1
        .ENDIF
        .IFGREQ 2 2
        .DB $05
        .ENDIF
        .IFLEEQ 3 2
        .DB $F2
        .ELSE
        .DB $06
        .ENDIF
; strings: byte by byte, unsigned, a prefix is the smaller
        .IFEQ "abc" "abd"
        .DB $F3
        .ENDIF
        .IFLE "abc" "abd"
        .DB $07
        .ENDIF
        .IFLE "ab" "abc"
        .DB $08
        .ENDIF
        .IFGR "abc" "ab"
        .DB $09
        .ENDIF
        .IFGR "é" "z"
        .DB $0A
        .ENDIF
        .IFNEQ "abc" "ABC"
        .DB $0B
        .ENDIF
        .IFGREQ "abc" "abc"
        .DB $0C
        .ENDIF
; texts compare whole: equal texts of 300 characters are equal, and a
; difference after the 255th character counts
        .IFEQ "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
        .DB $0D
        .ENDIF
        .IFEQ "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"
        .DB $F4
        .ENDIF
        .IFLE "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac"
        .DB $0E
        .ENDIF
; labels compare their names
        .IFEQ some_label some_label
        .DB $0F
        .ENDIF
        .IFLE some_label some_other
        .DB $10
        .ENDIF
; names in any letter case
        .ifneq 1 2
        .db $11
        .endif
; definitions by exact name
        .DEFINE ALPHA 1
        .IFDEF ALPHA
        .DB $12
        .ENDIF
        .IFDEF alpha
        .DB $F5
        .ENDIF
        .IFNDEF BETA
        .DB $13
        .ENDIF
        .IFNDEF ALPHA
        .DB $F6
        .ENDIF
; files, relative to the working directory
        .IFEXISTS "present.txt"
        .DB $14
        .ENDIF
        .IFEXISTS "absent.txt"
        .DB $F7
        .ENDIF
        .DB $FF
