; conditionals inside an .ASCIITABLE block choose the MAP lines: a taken
; branch maps, a skipped one (even a bad MAP line) does not, and they nest
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .DEFINE LOWER 1
        .ASCIITABLE
        .IF LOWER == 1
        MAP "a" TO "c" = 1
          .IFDEF UPPER
          MAP "A" = 99
          .ELSE
          MAP "A" = 50
          .ENDIF
        .ELSE
        MAP "a" TO "c" = 999
        .ENDIF
        .IFNDEF LOWER
        MAP "x" = 77
        .ENDIF
        MAP "z" = 26
        .ENDA
        .ASC "abcAxz"
