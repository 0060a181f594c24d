.ArrayDef x 4
.ARRAYDEF x 4
