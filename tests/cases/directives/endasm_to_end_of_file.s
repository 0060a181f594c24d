.ORG 0
.ENDASM
skipped to the end ))) {
