.define A 1
.Def B 2
.equ C 3
.ORG C

; the ROM banks that every object needs
.ROMBANKSIZE $100
.ROMBANKS 1
