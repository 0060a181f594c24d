.ArrayDef x 4
