; A pending calculation has no text to stand in a name.
        .MACRO NAMED
lab_\1:
        .ENDM
        NAMED 1+later
