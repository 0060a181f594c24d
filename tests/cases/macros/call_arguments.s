; Macro calls: arguments as operands and as register names written into the
; line, a label in front of such a line, parenthesised calls, NARGS after
; an inner call, an argument that hides a definition for the call only, a
; string argument quoted where ".length" follows it.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
count = 5
        .MACRO LOAD
        MVII #\1, \2
        .ENDM
        .MACRO LOOPED
loop:   MVII #\1, \2
        .ENDM
        .MACRO SHOW ARGS count
        .DB count, NARGS
        .ENDM
        .MACRO PAIR(first, second)
        .DB NARGS
        SHOW $77
        .DB NARGS, first, second
        .ENDM
        LOAD 1, "R2"
        LOOPED 2, "R3"
        PAIR(3, 4)
        PAIR 5, 6
        .DB count
        .INVOKE "SHOW" 9, 8, 7
        .INVOKE PAIR(10, 11)
        .MACRO LENGTH
        MVII #\1.length, \2
        .ENDM
        LENGTH "ABC", "R5"
