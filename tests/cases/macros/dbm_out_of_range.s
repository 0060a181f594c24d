; A filter macro whose _out does not fit a byte.
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .MACRO BIG
_out = 300
        .ENDM
        .DBM BIG 1
