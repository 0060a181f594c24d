.SECTION "code"
.ORGA 0
