; Functions defined in a file included under a namespace have plain names:
; the file calls them by their short names, so does the including file, and
; definedfunction() finds them by those names. A label in a function body is
; the label of the file the call stands in. A structure of such a file is
; global, and so are its size definitions.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .SECTION "C" FREE
        .INCLUDE "support/namespaced_functions.i" NAMESPACE ns
here:   .DB twice(5), definedfunction(twice), definedfunction(ns.twice), _sizeof_pt, _sizeof_pt.x
        .DW after_here(2)
        .ENDS
