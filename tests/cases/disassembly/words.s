; The word and instruction views of data outside sections and in a section.
; Bank 1 starts at offset $100 of the ROM image, so its bytes at .ORG $10
; are the block at offset $110, words from $0088 on; the references made
; there are found through their bank and address. An odd byte count ends
; with a lone byte.

        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 2

        .BANK 0 SLOT 0
        .ORG 0
        .DW $1234, $ABCD, $0001
        .DB $7F

        .BANK 1 SLOT 0
        .ORG $10
start:  MVII #table, R4
        B start
        .DW table

        .SECTION "code" FREE
; Instruction words written as data decode too: a branch forward by 5 and
; one backward by 3 (the target counts from the word after the branch, one
; less backwards), NOP with its operand bit, a jump with its address.
raw:    .DW $0200, $0005, $0221, $0003, $0035, $0004, $0112, $0345
table:  .DW $0102, $0304, $0506, $0708, $090A, $0B0C, $0D0E, $0F10, $1112
        .DB 1, 2, 3
        .ENDS
