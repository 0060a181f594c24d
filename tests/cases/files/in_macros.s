; File pointers handed to a macro as arguments (.FSEEK reads its pointer
; name like the others), and reading on through a repetition.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .MACRO BYTE_AT
        .FSEEK \1 \2 START
        .FREAD \1 byte
        .DB byte
        .ENDM
        .FOPEN "data.bin" fp
        BYTE_AT fp, 2
        BYTE_AT fp, 0
        .REPT 3
        .FREAD fp b
        .DB b
        .ENDR
