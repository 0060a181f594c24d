; labels of a file included with NAMESPACE carry the namespace in the
; object; with ISOLATED its references do too, and a file it includes
; without a NAMESPACE of its own inherits it
 .MEMORYMAP
 SLOTSIZE $1000
 DEFAULTSLOT 0
 SLOT 0 $5000
 .ENDME
 .ROMBANKSIZE $1000
 .ROMBANKS 1
 .INCLUDE "ns_part.i" NAMESPACE "one" ISOLATED
start: .DW start, one.helper
