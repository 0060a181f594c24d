; Which branches are assembled: each .DB marks one branch, and the object's
; block holds exactly the marks of the branches that ran.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1

; the first true branch of a chain, and only that one
        .IF 0
        .DB $10
        .ELIF 1
        .DB $11
        .ELSE
        .DB $12
        .ENDIF
; a branch was taken: later conditions are not evaluated (1/0 would fail)
        .IF 1
        .DB $20
        .ELIF 1
        .DB $21
        .ELIF 1/0
        .DB $22
        .ELSE
        .DB $23
        .ENDIF
; a taken .ELIF ends the chain as well
        .IF 0
        .DB $30
        .ELIF 0
        .DB $31
        .ELIF 2
        .DB $32
        .ELIF 1/0
        .DB $33
        .ELSE
        .DB $34
        .ENDIF
; nothing true: the .ELSE branch
        .IF 0
        .DB $40
        .ELIF 0
        .DB $41
        .ELSE
        .DB $42
        .ENDIF
; a complete inner .IF ... .ELSE ... .ENDIF inside a false branch is skipped
; whole; the skip stops at the outer .ELSE
        .IF 0
        .IF 1
        .DB $50
        .ELSE
        .DB $51
        .ENDIF
        .DB $52
        .ELSE
        .DB $53
        .ENDIF
; nesting inside a taken branch, and the .ELSE skip passes inner levels
        .IF 1
        .IF 0
        .DB $60
        .ELSE
        .DB $61
        .IF 0
        .ELSE
        .DB $62
        .ENDIF
        .ENDIF
        .ELSE
        .IF 1
        .DB $63
        .ENDIF
        .ENDIF
; names in any letter case
        .if 0
        .db $70
        .Elif 1
        .db $71
        .eLsE
        .db $72
        .endif
        .ifle 1 2
        .db $73
        .endif
; a skipped branch is not parsed: quoted directive names are data, braces
; are not substituted, nothing is checked
        .IF 0
        .DB ".ENDIF", ".ELSE"
        .DB {no_such_definition}
        .DB "\".ENDIF"
        this is not assembly at all .ENDIFX .ELSEWHERE
        {a .ENDIF b}
        .ELSE
        .DB $80
        .ENDIF
; directives that follow a comma or an operator on a skipped line count
        .IF 0
        .DB 1,.ENDIF
        .DB $81
; the branch taken after an .ELSE is the last one: a later .ELIF is skipped
        .IF 0
        .ELSE
        .DB $90
        .ELIF 1
        .DB $91
        .ENDIF
        .DB $FF
