; A larger example: sprite records in RAM, moved once a frame.
; It uses an include (sprites.inc), a structure, macros, a repetition and a
; RAM section. Assemble it with
;     zeb-cp1610 -o sprites.o sprites.asm

        .MEMORYMAP
        DEFAULTSLOT 0
        SLOT 0 $5000 $2000 NAME "ROM"
        SLOT 1 $0200 $0100 NAME "RAM"
        .ENDME

        .ROMBANKSIZE $2000
        .ROMBANKS 1

        .INCLUDE "sprites.inc"

; The sprite records: SPRITE_COUNT instances of the structure, placed in
; RAM by the linker.
        .RAMSECTION "sprite table" SLOT "RAM"
sprites INSTANCEOF sprite SPRITE_COUNT
frames  DW
        .ENDS

        .BANK 0 SLOT "ROM"
        .ORG 0

        .SECTION "start" FORCE
start:  CLEAR_WORDS sprites, SPRITE_COUNT * _sizeof_sprite / 2
        CLEAR_WORDS frames, 1
        CALL    init_speeds
frame:  CALL    move_all
        MVI     frames, R0
        INCR    R0
        MVO     R0, frames
        B       frame
        .ENDS

        .SECTION "sprite code" FREE
; Every sprite gets its number as its speed.
init_speeds:
        .REPT   SPRITE_COUNT INDEX i
        MVII    #i + 1, R0
        MVO     R0, sprites + i * _sizeof_sprite + sprite.speed
        .ENDR
        JR      R5

move_all:
        .REPT   SPRITE_COUNT INDEX i
        MOVE_SPRITE sprites + i * _sizeof_sprite
        .ENDR
        JR      R5
        .ENDS
