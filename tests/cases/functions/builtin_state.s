; The state queries without operands: bank, slot, base and bankbyte, the
; address phase 1 has counted (each .DB item is written before the next is
; read, so org() gives the address of its own byte), align() before and
; after .ALIGN; inside a FORCE section org() still answers.
        .MEMORYMAP
        SLOTSIZE $100
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $100
        .ROMBANKS 1
        .DB base(), align()
        .BANK 0 SLOT 0
        .BASE 3
        .ORG $10
        .DB 1, 2, 3
        .DB bank(), slot(), base(), bankbyte(), org(), orga() - $5000
        .ALIGN 4
        .DB align()
        .SECTION "F" FORCE
        .DB org(), orga() - $5000, bank(), slot(), bankbyte()
        .ENDS
