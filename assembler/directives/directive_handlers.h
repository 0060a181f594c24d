// The directive handlers that the directive table points at. Each reads the
// rest of its line itself; mode is the row's mode (most handlers ignore it).
#pragma once

#include <cstdint>

// Carried out by the dispatcher itself.
int directive_asm(int mode);
int directive_endasm(int mode);
int directive_m(int mode);
int directive_e(int mode);
int directive_changefile(int mode);

// Memory map, banks and origins.
int directive_memorymap(int mode);
int directive_rombankmap(int mode);
int directive_rombanks(int mode);
int directive_rombanksize(int mode);
int directive_bank(int mode);
int directive_slot(int mode);
int directive_org(int mode);
int directive_orga(int mode);
int directive_base(int mode);
int directive_emptyfill(int mode);
int directive_background(int mode);
int directive_unbackground(int mode);

// Sections.
int directive_section(int mode);
int directive_ramsection(int mode);
int directive_ends(int mode);

// Data definition directives. Aliases share a handler, which tells them apart
// by directive_name where it must; messages quote token_buffer as written.
int directive_db(int mode);       // .DB, .BYT, .BYTE
int directive_dw(int mode);       // .DW, .WORD, .ADDR
int directive_dl(int mode);       // .DL, .LONG, .FARADDR
int directive_dd(int mode);       // .DD
int directive_dsb(int mode);      // .DS, .DSB
int directive_dsw(int mode);      // .DSW
int directive_dsl(int mode);      // .DSL
int directive_dsd(int mode);      // .DSD
int directive_hex(int mode);      // .HEX, .HEX BLOCK ... .ENDHEX
int directive_bits(int mode);     // .BITS
int directive_endbits(int mode);  // .ENDBITS
int directive_table_columns(int mode);  // .TABLE
int directive_table_data(int mode);     // .ROW, .DATA
int directive_align(int mode);    // .ALIGN
int directive_asc(int mode);      // .ASC, .ASCSTR
int directive_dbrnd(int mode);    // .DBRND, .DWRND
int directive_dbsin(int mode);    // .DBSIN, .DWSIN, .DBCOS, .DWCOS

// Includes. The modes of .INCLUDE's rows: the directive itself, and what
// ".INCLUDE ... ONCE" is rewritten to once it has been read (.INDLUDE, .IND).
inline constexpr int INCLUDE_MODE_INCLUDE = 1;
inline constexpr int INCLUDE_MODE_SKIP = 0;
int directive_incdir(int mode);   // .INCDIR
int directive_include(int mode);  // .INCLUDE, .INC, .INDLUDE, .IND
int directive_incbin(int mode);   // .INCBIN

// Macros and repetitions.
int directive_macro(int mode);          // .MACRO
int directive_endm(int mode);           // .ENDM
int directive_shift(int mode);          // .SHIFT
int directive_invoke(int mode);         // .INVOKE
int directive_delmacro(int mode);       // .DELMACRO
int directive_filter_macro(int mode);   // .DBM, .DWM, .DLM, .DDM, .FILTER
int directive_rept(int mode);           // .REPT, .REPEAT (mode 0), .WHILE (mode 1)
int directive_endr(int mode);           // .ENDR (mode 0), .CONTINUE (mode 1)
int directive_break(int mode);          // .BREAK
void shift_macro_positions(int32_t position, int32_t delta);
void shift_repetition_positions(int32_t position, int32_t delta);

// The rows of directives whose handlers are not built yet.
// Blocks, symbols, breakpoints and seeding.
int directive_block(int mode);       // .BLOCK
int directive_endb(int mode);        // .ENDB
int directive_symbol(int mode);      // .SYM, .SYMBOL
int directive_breakpoint(int mode);  // .BREAKPOINT, .BR
int directive_seed(int mode);        // .SEED
int directive_seedrandom(int mode);  // .SEEDRANDOM

int directive_not_yet_supported(int mode);
void free_directive_table();

// --- Operand readers that several handlers share ---------------------------
// An integer known now into *value; any other operand reports message (a
// fixed DIRECTIVE_ERROR text). A failing input_number has printed its own.
int read_integer_operand(int32_t *value, const char *message);
// A slot given by its number, its start address or its name; the slot must
// exist (size above 0).
int read_slot_operand(int32_t *slot_id);
// 1 when nothing but blanks and commas stand before the end of the line.
int at_end_of_line();
// ".ORGA ($%.8x) is outside the current SLOT ..." for the slot given.
void report_orga_outside_slot(int32_t address, int32_t slot_id);

void free_memory_map();
void free_sections();
void free_blocks();
void free_namespaces();
