.define A 1
.Def B 2
.equ C 3
.ORG C
