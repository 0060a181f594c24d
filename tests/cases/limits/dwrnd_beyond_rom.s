; More random words than the whole ROM holds are refused before any is made.
.MEMORYMAP
DEFAULTSLOT 0
SLOT 0 $0000 $1000
.ENDME
.ROMBANKSIZE $1000
.ROMBANKS 1
.BANK 0 SLOT 0
.ORG 0
.DWRND 2048, 0, 9
.DWRND 2049, 0, 9
