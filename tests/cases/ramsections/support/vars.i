; One file of RAM fields and an instance, included under two namespaces.
.RAMSECTION "VARS" SLOT 1
counter DW
pad     INSTANCEOF pair SIZE 4
.ENDS
.SECTION "CODE" FREE
inst:   .DSTRUCT data INSTANCEOF pair 1, 2
        .DB _sizeof_counter, _sizeof_pad, _paddingof_pad, _sizeof_pad.hi
        .DB _sizeof_data, _sizeof_data.lo
.ENDS
