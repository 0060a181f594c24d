.EQU A 1
.def A 2
