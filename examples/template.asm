; The smallest zeb-cp1610 program to start from: a memory map, one ROM
; bank and one section of code. Assemble it with
;     zeb-cp1610 -o template.o template.asm

        .MEMORYMAP
        SLOTSIZE $2000          ; the size of the slots that follow
        DEFAULTSLOT 0
        SLOT 0 $5000            ; slot 0: CPU addresses $5000-$6FFF
        .ENDME

        .ROMBANKSIZE $2000      ; every ROM bank is $2000 bytes
        .ROMBANKS 1

        .BANK 0 SLOT 0          ; bank 0, seen through slot 0
        .ORG 0                  ; at the start of the bank

        .SECTION "main" FORCE   ; placed exactly here
main:   MVII    #$0100, R4
        CLRR    R0
        MVO@    R0, R4
done:   B       done
        .ENDS
