; Inside an isolated namespaced include, ".length" measures the namespace's
; own string definition, and a global one where the namespace has none,
; as the global definition itself stays visible there.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE GLOBAL "hello"
        .DEFINE BOTH "global"
        .DEFINE ns.OWN "ab"
        .DEFINE ns.BOTH "own"
        .INCLUDE "ns_length.i" NAMESPACE "ns" ISOLATED
