; RAM fields and structure instances of a file included under a namespace
; get their size definitions and label sizes under the names their labels
; get (the namespace in front), so the same file can be included under two
; namespaces; inside the file the short names find them, outside the
; qualified ones do. The structure itself is global.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        SLOT 1 $0100 $80
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
.STRUCT pair
lo DB
hi DB
.ENDST
        .INCLUDE "support/vars.i" NAMESPACE one
        .INCLUDE "support/vars.i" NAMESPACE two
.SECTION "MAIN" FREE
        .DB _sizeof_one.counter, _sizeof_two.pad, _paddingof_one.pad, _sizeof_two.data.lo, _sizeof_pair
.ENDS
