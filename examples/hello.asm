; A small CP1610 program: fills a buffer in RAM with a countdown.

        .MEMORYMAP
        SLOTSIZE $2000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME

        .ROMBANKSIZE $2000
        .ROMBANKS 1

        .BANK 0 SLOT 0
        .ORG 0

        .SECTION "main" FORCE
start:  MVII    #$0100, R4      ; destination buffer
        MVII    #16, R1         ; count
loop:   MVO@    R1, R4          ; store the counter
        DECR    R1
        BNEQ    loop
done:   B       done
        .ENDS
