.SECTION "code"
.ORG 0
