; Two thousand million banks of one byte: the bank tables and the ROM cost
; nothing until written.
.MEMORYMAP
DEFAULTSLOT 0
SLOT 0 $0000 $1000
.ENDME
.ROMBANKSIZE 1
.ROMBANKS $7FFFFFFF
.BANK 0 SLOT 0
.ORG 0
.DB 1
