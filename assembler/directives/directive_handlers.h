// The directive handlers that the directive table points at. Each reads the
// rest of its line itself; mode is the row's mode (most handlers ignore it).
#pragma once

#include <cstdint>
#include <string>

// Carried out by the dispatcher itself.
int directive_asm(int mode);
int directive_endasm(int mode);
int directive_m(int mode);
int directive_e(int mode);
int directive_changefile(int mode);

// Every conditional name: the conditional directives, as the dispatcher runs them.
int directive_conditional(int mode);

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
int directive_db(int mode);             // .DB, .BYT, .BYTE
int directive_dw(int mode);             // .DW, .WORD, .ADDR
int directive_dl(int mode);             // .DL, .LONG, .FARADDR
int directive_dd(int mode);             // .DD
int directive_dsb(int mode);            // .DS, .DSB
int directive_dsw(int mode);            // .DSW
int directive_dsl(int mode);            // .DSL
int directive_dsd(int mode);            // .DSD
int directive_hex(int mode);            // .HEX, .HEX BLOCK ... .ENDHEX
int directive_bits(int mode);           // .BITS
int directive_endbits(int mode);        // .ENDBITS
int directive_table_columns(int mode);  // .TABLE
int directive_table_data(int mode);     // .ROW, .DATA
int directive_align(int mode);          // .ALIGN
int directive_asc(int mode);            // .ASC, .ASCSTR
int directive_dbrnd(int mode);          // .DBRND, .DWRND
int directive_dbsin(int mode);          // .DBSIN, .DWSIN, .DBCOS, .DWCOS

// Structures, enumerations and structure instances. .STRUCT and .ENUM read
// their bodies up to .ENDST and .ENDE.
int directive_struct(int mode);   // .STRUCT
int directive_enum(int mode);     // .ENUM
int directive_dstruct(int mode);  // .DSTRUCT
// "prefix.name" (name alone after an empty prefix) into *full; a result
// longer than a label may be fails with the label-length message.
int join_member_path(const std::string &prefix, const std::string &name, std::string *full);

// Includes. The modes of .INCLUDE's rows: the directive itself, and what
// ".INCLUDE ... ONCE" is rewritten to once it has been read (.INDLUDE, .IND).
inline constexpr int INCLUDE_MODE_INCLUDE = 1;
inline constexpr int INCLUDE_MODE_SKIP = 0;
int directive_incdir(int mode);   // .INCDIR
int directive_include(int mode);  // .INCLUDE, .INC, .INDLUDE, .IND
int directive_incbin(int mode);   // .INCBIN

// Macros and repetitions.
int directive_macro(int mode);         // .MACRO
int directive_endm(int mode);          // .ENDM
int directive_shift(int mode);         // .SHIFT
int directive_invoke(int mode);        // .INVOKE
int directive_delmacro(int mode);      // .DELMACRO
int directive_filter_macro(int mode);  // .DBM, .DWM, .DLM, .DDM, .FILTER
int directive_rept(int mode);          // .REPT, .REPEAT (mode 0), .WHILE (mode 1)
int directive_endr(int mode);          // .ENDR (mode 0), .CONTINUE (mode 1)
int directive_break(int mode);         // .BREAK
void shift_macro_positions(int32_t position, int32_t delta);
void shift_repetition_positions(int32_t position, int32_t delta);

// Definitions, enumerated ids, keyboard input, exports and arrays. The
// aliases share a handler; messages quote the directive as written.
int directive_redefine(int mode);     // .REDEFINE, .REDEF
int directive_undefine(int mode);     // .UNDEFINE, .UNDEF
int directive_export(int mode);       // .EXPORT
int directive_enumid(int mode);       // .ENUMID
int directive_input(int mode);        // .INPUT
int directive_arraydefine(int mode);  // .ARRAYDEFINE, .ARRAYDEF
int directive_arrayin(int mode);      // .ARRAYIN
int directive_arrayout(int mode);     // .ARRAYOUT
int directive_arraydata(int mode);    // .ARRAYDB, .ARRAYDW, .ARRAYDL, .ARRAYDD
// 1 after reporting that a built-in name (NARGS, ZEB_TIME, ...) cannot be
// defined; 0 for every other name.
int refuse_reserved_definition_name(const char *name);
// 1 when the next operand of this line is the keyword (ignoring case); a
// keyword on the next line never counts. Moves nothing.
int keyword_on_this_line(const char *word);
void free_arrays();
void reset_enumid();

// Messages, assertions and the output name.
int directive_print(int mode);    // .PRINT
int directive_printt(int mode);   // .PRINTT
int directive_printv(int mode);   // .PRINTV
int directive_fail(int mode);     // .FAIL
int directive_assert(int mode);   // .ASSERT
int directive_outname(int mode);  // .OUTNAME
void free_assertions();

// Blocks, symbols, breakpoints and seeding.
int directive_block(int mode);       // .BLOCK
int directive_endb(int mode);        // .ENDB
int directive_symbol(int mode);      // .SYM, .SYMBOL
int directive_breakpoint(int mode);  // .BREAKPOINT, .BR
int directive_seed(int mode);        // .SEED
int directive_seedrandom(int mode);  // .SEEDRANDOM

// File access (file_directives.cpp).
int directive_fopen(int mode);
int directive_fclose(int mode);
int directive_fsize(int mode);
int directive_ftell(int mode);
int directive_fseek(int mode);
int directive_fread(int mode);
void free_file_pointers();  // closes the files still open

// Character tables and string maps (character_tables.cpp).
int directive_asciitable(int mode);  // .ASCIITABLE, .ASCTABLE
int directive_stringmaptable(int mode);
int directive_stringmap(int mode);
void free_string_maps();

// User functions.
int directive_function(int mode);     // .FUNCTION
int directive_delfunction(int mode);  // .DELFUNCTION
// The .DEFINE name(...) form: *handled is 1 when the directive is .DEFINE and
// a "(" stands right after the name, which then defines a user function.
int define_function_form(const char *name, int *handled);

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
