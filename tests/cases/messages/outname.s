; .OUTNAME chooses the output file over -o; the file named by -o is not made.
        .MEMORYMAP
        SLOTSIZE $1000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $1000
        .ROMBANKS 1
        .OUTNAME "chosen.o"
        .SECTION "code" FREE
        NOP
        .ENDS
