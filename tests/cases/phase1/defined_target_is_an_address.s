; A branch, a jump and a word address through a defined calculation keep
; the label's meaning: no stack gets the plain-number bit ($40), the same
; as when the calculation is written out.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DEFINE TARGET later+1
        B       TARGET
        J       TARGET
        MVII    #TARGET, R1
later:
