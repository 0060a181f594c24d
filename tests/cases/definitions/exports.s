; Exported definitions of each kind: a value, a fraction, a calculation, a
; label, .ENUMID names; a string and an unknown name are not written.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE COUNT 3 EXPORT
        .DEFINE RATIO 1.5 EXPORT
        .DEFINE NEXT here + 2 EXPORT
        .DEFINE WHERE here EXPORT
        .REDEFINE LATER 4 EXPORT
        .DEFINE TEXT "abc" EXPORT
        .ENUMID 10 STEP 5 EXPORT
        .ENUMID FIRST
        .ENUMID SECOND
        .EXPORT COUNT, MISSING
        .EXPORT ASSIGNED
ASSIGNED = -1
        .SECTION "code" FREE
here:   NOP
        .ENDS
