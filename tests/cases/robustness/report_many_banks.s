; -v over two thousand million banks of one byte: the report visits only the
; banks that hold something
        .MEMORYMAP
        DEFAULTSLOT 0
        SLOT 0 $0000 $1000
        .ENDME
        .ROMBANKSIZE 1
        .ROMBANKS $7FFFFFFF
        .BANK 0 SLOT 0
        .ORG 0
        .DB 1
        .BANK $7FFFFFFE SLOT 0
        .ORG 0
        .DB 2
