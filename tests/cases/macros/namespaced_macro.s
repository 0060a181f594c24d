; A macro defined in an isolated include is named with the file's namespace:
; the file calls it by its plain name, the including file by the full name,
; and the plain name stays free for a macro of its own.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .INCLUDE "isolated_macro.inc" NAMESPACE "ns" ISOLATED
        ns.m
        .INVOKE "ns.m"
        .MACRO m
        .DB 2
        .ENDM
        m
