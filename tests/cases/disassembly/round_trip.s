; Every row of the instruction table, assembled and disassembled again with
; "zeb-objdump -d": each instruction line below is written the way the
; disassembly prints it, so the listing reads back as this text.
; Aliases print under one mnemonic (noted beside them): BLGE as BC, BLLT as
; BNC, BNEQ and BNZ as BNE, BZ and BZE as BEQ, CALL as JSR R5, MVO@ through
; R6 as PSHR, MVI@ through R6 as PULR, MOVR r, r as TSTR r, MOVR s, R7 as
; JR s, XORR r, r as CLRR r.
; Branches and jumps are always left to the linker: their words are padding
; ($CDCD) and the line shows the label (or, for a constant target, the value)
; that the linker gets. A calculation that waits for the linker prints as
; "stack N (EXPRESSION)", N being its id in the stacks list.

        .MEMORYMAP
        SLOTSIZE $2000
        DEFAULTSLOT 0
        SLOT 0 $5000
        .ENDME
        .ROMBANKSIZE $2000
        .ROMBANKS 1
        .BANK 0 SLOT 0
        .ORG 0

        .SECTION "table" FORCE
target: ADCR R1
        ADD $0100, R2
        ADD@ R4, R3
        ADDI #$1234, R1
        ADDR R1, R2
        AND $0200, R0
        AND@ R5, R1
        ANDI #$00FF, R2
        ANDR R3, R4
        B target
        BC target
        BEQ target
        BESC target
        BEXT 3, target
        BGE target
        BGT target
        BLE target
        BLGE target             ; prints as BC
        BLLT target             ; prints as BNC
        BLT target
        BMI target
        BNC target
        BNE target
        BNEQ target             ; prints as BNE
        BNOV target
        BNZ target              ; prints as BNE
        BOV target
        BPL target
        BUSC target
        BZ target               ; prints as BEQ
        BZE target              ; prints as BEQ
        CALL target             ; prints as JSR R5, target
        CLRC
        CLRR R3
        CMP $0300, R1
        CMP@ R1, R2
        CMPI #$0005, R3
        CMPR R2, R1
        COMR R4
        DECR R5
        DIS
        EIS
        GSWD R2
        HLT
        INCR R6
        J target
        JD target
        JE target
        JR R5
        JSR R4, target
        JSRD R6, target
        JSRE R5, target
        MVI $0123, R4
        MVI@ R3, R2
        MVI@ R6, R1             ; prints as PULR R1
        MVII #$4567, R0
        MVO R2, $0100
        MVO@ R1, R4
        MVO@ R3, R6             ; prints as PSHR R3
        MVOI R3, #$0042
        MOVR R1, R2
        MOVR R4, R4             ; prints as TSTR R4
        MOVR R2, R7             ; prints as JR R2
        NEGR R0
        NOP
        NOPP
        NOPP target
        PSHR R5
        PULR R4
        RLC R1, 2
        RRC R2
        RSWD R3
        SAR R0
        SARC R1, 2
        SDBD
        MVII #$1234, R1
        SETC
        SIN
        SIN 2
        SLL R1, 2
        SLLC R3
        SLR R2
        SUB $0400, R5
        SUB@ R2, R6
        SUBI #$0010, R1
        SUBR R4, R5
        SWAP R0
        SWAP R1, 2
        TCI
        TSTR R3
        XOR $0500, R0
        XOR@ R4, R1
        XORI #$F0F0, R2
        XORR R1, R3
        XORR R5, R5             ; prints as CLRR R5
; Constant targets, labels as operands, and a calculation.
        B $1234
        BEXT 15, $0040
        J $1234
        JSRE R4, $FFFF
        JSR R6, $0000
        MVII #data, R1
        MVO R1, data
        MVI data, R2
        ADDI #data, R3
        MVII #target+2, R1
        .ENDS

        .SECTION "data" FREE
data:   .DW target
        .ENDS
