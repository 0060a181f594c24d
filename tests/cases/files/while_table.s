; a .WHILE loop reads a file to its end and builds a table with .DB: each
; byte is doubled, a byte above 100 is stored as 255, and the count of
; bytes comes last
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $0
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .ORG 0
        .FOPEN "data.bin" fp
        .FSIZE fp size
        .REDEFINE at 0
        table:
        .WHILE at < size
          .FREAD fp byte
          .IF byte > 100
            .DB 255
          .ELSE
            .DB byte * 2
          .ENDIF
          .FTELL fp at
        .ENDR
        .FCLOSE fp
        .DB at
