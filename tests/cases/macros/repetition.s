; Repetitions: INDEX with START and STEP (gone after .ENDR: the last .DB
; refers to a label i), a zero count that skips a string ".ENDR", a .WHILE
; that runs once per argument, and a .BREAK that leaves the outer of two
; loops before the inner one starts.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .REPT 3 INDEX i START 10 STEP -2
        .DB i
        .ENDR
        .REPEAT 0
        .DB ".ENDR", 99
        .ENDR
        .MACRO EACH
        .WHILE NARGS > 0
        .DB \1
        .SHIFT
        .ENDR
        .ENDM
        EACH $41, $42, $43
        .REPT 2
        .DB $AA
        .BREAK
        .REPT 3
        .DB $EE
        .ENDR
        .DB $EE
        .ENDR
        .REPT 2
        .REPT 2 INDEX k
        .DB k
        .CONTINUE
        .ENDR
        .ENDR
        .DB $FF, i
