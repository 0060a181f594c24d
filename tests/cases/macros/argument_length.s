; ".length" after a macro argument in a directive's operands: a string
; argument gives its own length (bytes or UTF-8 characters, any case, also
; inside an expression), a label argument the length of the string
; definition it names, the same as the written-out line of an instruction.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE GREETING "hello"
        .MACRO LENGTHS
        .DB \2.length
        .DB \2.LENGTH + 1, \1.length, \3.length_utf8, \3.length
        MVII #\2.length, R1
        .ENDM
        LENGTHS &GREETING, "abc", "h\xc3\xa9"
