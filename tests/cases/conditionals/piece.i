; included by skip_included_piece.s in a conditional branch
        .DB $11
        .IF 1
        .DB $12
        .ENDIF
