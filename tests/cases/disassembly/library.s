; A library's sections disassemble with the names of the labels and stacks
; that the linker fills in, found through the section id and offset.
        .SECTION "code" FREE
start:  MVII #start, R1
        JSR R5, helper
        BNEQ start+4
        .ENDS
        .SECTION "more" FREE
helper: MVO R1, start
; Calculations print their items as an expression.
        MVO R1, (helper - 2) * 2 + start
        MVII #max(start, 4) - (helper - start - 1), R2
        JR R5
        .ENDS
; RAM holds no code: -d shows a RAM section's reserved bytes as words.
        .RAMSECTION "vars" FREE
counter DW
flags   DB
        .ENDS
