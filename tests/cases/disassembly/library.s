; A library's sections disassemble with the names of the labels and stacks
; that the linker fills in, found through the section id and offset.
        .SECTION "code" FREE
start:  MVII #start, R1
        JSR R5, helper
        BNEQ start+4
        .ENDS
        .SECTION "more" FREE
helper: MVO R1, start
        JR R5
        .ENDS
