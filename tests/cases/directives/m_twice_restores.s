.M
.M

.ORG x
