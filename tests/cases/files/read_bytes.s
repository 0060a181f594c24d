; Reading a file byte by byte: its size, the bytes (200 stays 200), the
; read position (.FTELL replaces its definition), seeks from each end and
; from the current position, a sign right after the pointer name, a second
; .FOPEN under the same name starting again at 0, and a file found through
; an include directory.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .FOPEN "data.bin" f
        .FSIZE f size
        .FREAD f first
        .FREAD f second
        .FTELL f where
        .FREAD f third
        .FTELL f where
        .DB size, first, second, third, where
        .FSEEK f -1 END
        .FREAD f last
        .FSEEK f-2 END
        .FREAD f fifth
        .FSEEK f 1 START
        .FSEEK f 2 current
        .FREAD f fourth
        .FTELL f where
        .DB last, fifth, fourth, where
        .FOPEN "data.bin" f
        .FREAD f again
        .FOPEN "inner.bin" g
        .FREAD g inner
        .FSIZE g inner_size
        .DB again, inner, inner_size
        .FCLOSE f
        .FCLOSE g
