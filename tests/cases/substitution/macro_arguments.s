; Macro arguments in names and strings: "\1" alone is the argument's value,
; with more text around it the argument is text ("\1_y" with 5 is 5_y);
; "\?N" names the kind, "?N" reads the definition a name argument names,
; "\@" counts the calls from 0 and "\." is the macro's name.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .DEFINE SPEED 4
        .MACRO SHOW
lab\@:
        .DW \1, \1_y, x_\1, \2_y, ?3
        .DB "\?1", "\?2", "\?4", "\.\@", \@
        .ENDM
        .SECTION "MAIN" FREE
        SHOW 5, "abc", &SPEED, label
        SHOW 6, "de", &SPEED, #1
        SHOW 7, "f", &SPEED, 1+label
        .ENDS
