.EMPTYFILL $AA
.emptyfill $aa
