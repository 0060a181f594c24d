// The directive names and the handler of each. Adding a directive is adding
// a row here and writing its handler. Names are upper case without the dot;
// the dispatcher compares whole names, so ".ARRAY" or ".DBX" match no row.
#include <cstdint>
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"

namespace {

// Modes of the rows that share a handler.
constexpr int REPEAT_MODE_COUNT = 0;
// Passed on by the WHILE row: dispatch_directive calls row->handler(row->mode), so directive_rept
// receives 1 for .WHILE and 0 for .REPT and .REPEAT.
constexpr int REPEAT_MODE_CONDITION = 1;

// The handler column needs a function that takes the row's mode, and directive_define takes no
// argument, so this adapter drops the mode. DEFINE, DEF and EQU all come through here.
int directive_define_row(int) { return directive_define(); }

// Row order does not affect which handler a name finds, as long as each name appears once. Nothing
// checks for a repeat: the earlier row would be found first and the later one never reached. A
// handler that serves several rows gets only the mode, so rows with equal modes, such as DB and
// BYTE, look the same to it unless it reads the token itself.
const directive_row rows[] = {
    // carried out by the dispatcher
    {"ASM", directive_asm, 0},
    {"ENDASM", directive_endasm, 0},
    {"E", directive_e, 0},
    {"M", directive_m, 0},
    // memory map, banks and origins
    {"MEMORYMAP", directive_memorymap, 0},
    {"ROMBANKMAP", directive_rombankmap, 0},
    {"ROMBANKS", directive_rombanks, 0},
    {"ROMBANKSIZE", directive_rombanksize, 0},
    {"BANKSIZE", directive_rombanksize, 0},
    {"BANK", directive_bank, 0},
    {"SLOT", directive_slot, 0},
    {"ORG", directive_org, 0},
    {"ORGA", directive_orga, 0},
    {"BASE", directive_base, 0},
    {"EMPTYFILL", directive_emptyfill, 0},
    {"BACKGROUND", directive_background, 0},
    {"UNBACKGROUND", directive_unbackground, 0},
    // sections
    {"SECTION", directive_section, 0},
    {"RAMSECTION", directive_ramsection, 0},
    {"ENDS", directive_ends, 0},
    // data
    {"DB", directive_db, 0},
    {"BYT", directive_db, 0},
    {"BYTE", directive_db, 0},
    {"DW", directive_dw, 0},
    {"WORD", directive_dw, 0},
    {"ADDR", directive_dw, 0},
    {"DL", directive_dl, 0},
    {"LONG", directive_dl, 0},
    {"FARADDR", directive_dl, 0},
    {"DD", directive_dd, 0},
    {"DS", directive_dsb, 0},
    {"DSB", directive_dsb, 0},
    {"DSW", directive_dsw, 0},
    {"DSL", directive_dsl, 0},
    {"DSD", directive_dsd, 0},
    {"DBM", directive_filter_macro, 0},
    {"DWM", directive_filter_macro, 0},
    {"DLM", directive_filter_macro, 0},
    {"DDM", directive_filter_macro, 0},
    {"FILTER", directive_filter_macro, 0},
    {"HEX", directive_hex, 0},
    {"BITS", directive_bits, 0},
    {"ENDBITS", directive_endbits, 0},
    {"TABLE", directive_table_columns, 0},
    {"ROW", directive_table_data, 0},
    {"DATA", directive_table_data, 0},
    {"ALIGN", directive_align, 0},
    {"ASC", directive_asc, 0},
    {"ASCSTR", directive_asc, 0},
    {"DBRND", directive_dbrnd, 0},
    {"DWRND", directive_dbrnd, 0},
    {"DBSIN", directive_dbsin, 0},
    {"DWSIN", directive_dbsin, 0},
    {"DBCOS", directive_dbsin, 0},
    {"DWCOS", directive_dbsin, 0},
    // structures, enumerations and structure instances
    {"STRUCT", directive_struct, 0},
    {"ENUM", directive_enum, 0},
    {"DSTRUCT", directive_dstruct, 0},
    // macros and repetitions
    {"MACRO", directive_macro, 0},
    {"ENDM", directive_endm, 0},
    {"REPT", directive_rept, REPEAT_MODE_COUNT},
    {"REPEAT", directive_rept, REPEAT_MODE_COUNT},
    {"WHILE", directive_rept, REPEAT_MODE_CONDITION},
    {"ENDR", directive_endr, 0},
    {"CONTINUE", directive_endr, 1},
    {"BREAK", directive_break, 0},
    {"SHIFT", directive_shift, 0},
    {"INVOKE", directive_invoke, 0},
    {"DELMACRO", directive_delmacro, 0},
    {"DELFUNCTION", directive_delfunction, 0},
    // conditionals: dispatch_conditional_directive takes them first
    {"IF", directive_conditional, 0},
    {"IFDEF", directive_conditional, 0},
    {"IFNDEF", directive_conditional, 0},
    {"IFDEFM", directive_conditional, 0},
    {"IFNDEFM", directive_conditional, 0},
    {"IFEQ", directive_conditional, 0},
    {"IFNEQ", directive_conditional, 0},
    {"IFGR", directive_conditional, 0},
    {"IFGREQ", directive_conditional, 0},
    {"IFLE", directive_conditional, 0},
    {"IFLEEQ", directive_conditional, 0},
    {"IFEXISTS", directive_conditional, 0},
    {"ELSE", directive_conditional, 0},
    {"ELIF", directive_conditional, 0},
    {"ENDIF", directive_conditional, 0},
    // definitions, arrays and exports
    {"DEFINE", directive_define_row, 0},
    {"DEF", directive_define_row, 0},
    {"EQU", directive_define_row, 0},
    {"REDEFINE", directive_redefine, 0},
    {"REDEF", directive_redefine, 0},
    {"UNDEFINE", directive_undefine, 0},
    {"UNDEF", directive_undefine, 0},
    {"EXPORT", directive_export, 0},
    {"ENUMID", directive_enumid, 0},
    {"INPUT", directive_input, 0},
    {"ARRAYDEFINE", directive_arraydefine, 0},
    {"ARRAYDEF", directive_arraydefine, 0},
    {"ARRAYIN", directive_arrayin, 0},
    {"ARRAYOUT", directive_arrayout, 0},
    {"ARRAYDB", directive_arraydata, 0},
    {"ARRAYDW", directive_arraydata, 0},
    {"ARRAYDL", directive_arraydata, 0},
    {"ARRAYDD", directive_arraydata, 0},
    // messages, assertions and blocks
    {"PRINT", directive_print, 0},
    {"PRINTT", directive_printt, 0},
    {"PRINTV", directive_printv, 0},
    {"FAIL", directive_fail, 0},
    {"ASSERT", directive_assert, 0},
    {"BLOCK", directive_block, 0},
    {"ENDB", directive_endb, 0},
    {"BREAKPOINT", directive_breakpoint, 0},
    {"BR", directive_breakpoint, 0},
    {"SYM", directive_symbol, 0},
    {"SYMBOL", directive_symbol, 0},
    {"OUTNAME", directive_outname, 0},
    {"SEED", directive_seed, 0},
    {"SEEDRANDOM", directive_seedrandom, 0},
    {"CHANGEFILE", directive_changefile, 0},
    // file access
    {"FOPEN", directive_fopen, 0},
    {"FCLOSE", directive_fclose, 0},
    {"FSIZE", directive_fsize, 0},
    {"FTELL", directive_ftell, 0},
    {"FSEEK", directive_fseek, 0},
    {"FREAD", directive_fread, 0},
    // character tables and string maps
    {"ASCIITABLE", directive_asciitable, 0},
    {"ASCTABLE", directive_asciitable, 0},
    {"STRINGMAPTABLE", directive_stringmaptable, 0},
    {"STRINGMAP", directive_stringmap, 0},
    // includes
    {"INCDIR", directive_incdir, 0},
    {"INCLUDE", directive_include, INCLUDE_MODE_INCLUDE},
    {"INC", directive_include, INCLUDE_MODE_INCLUDE},
    {"INDLUDE", directive_include, INCLUDE_MODE_SKIP},
    {"IND", directive_include, INCLUDE_MODE_SKIP},
    {"INCBIN", directive_incbin, 0},
    // user functions
    {"FUNCTION", directive_function, 0},
};

// Built on first use: the rows by a hash of their names, open addressed in
// a table a few times larger than the row count, so that a "."-token costs
// one pass over its letters and, mostly, one name comparison.
constexpr size_t NAME_SLOTS = 512;
// Both probe loops below stop only at a free slot, so the table must never fill up. With 512 slots
// this allows up to 256 rows. The size must also stay a power of two, which is not checked here,
// because the slot index is taken with a mask.
static_assert(NAME_SLOTS >= 2 * (sizeof(rows) / sizeof(rows[0])), "the name table must stay sparse");
struct name_slot {
  // The full 32-bit hash, not just the slot index, so that a lookup can pass over most foreign
  // entries without comparing strings.
  uint32_t hash;
  // Points into rows, which lives as long as the program; nothing here is to be freed.
  const directive_row *row;  // null: free
};
// Static storage starts zeroed, so every slot counts as free before the build.
name_slot name_slots[NAME_SLOTS];
// Guards against a second build, which would not recognise its own entries and would insert every
// row again.
bool name_slots_built = false;

// 32-bit FNV-1a over the bytes up to the terminator. Unsigned arithmetic wraps by definition, and
// the cast keeps bytes above 127 from being sign-extended. Build and lookup must both use this
// function, or names would not be found.
uint32_t name_hash(const char *name) {
  uint32_t hash = 2166136261u;
  for (; *name != '\0'; name++)
    hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
  return hash;
}

// Linear probing: a row whose home slot is taken goes into the next free one.
void build_name_slots() {
  for (const directive_row &row : rows) {
    const uint32_t hash = name_hash(row.name);
    // The mask keeps the low nine bits: a hash of 755 gives slot 243 (755 - 512).
    size_t slot = hash & (NAME_SLOTS - 1);
    // The mask also wraps the probe: after slot 511 comes 512 & 511 = 0.
    while (name_slots[slot].row != nullptr)
      slot = (slot + 1) & (NAME_SLOTS - 1);
    name_slots[slot] = name_slot{hash, &row};
  }
  name_slots_built = true;
}

}  // namespace

// The match is exact and case-sensitive, so the caller passes the name upper-cased and without its
// dot, as build_upper_name leaves it. The returned row stays valid for the whole run.
const directive_row *find_directive(const char *upper_name) {
  if (!name_slots_built)
    build_name_slots();
  const uint32_t hash = name_hash(upper_name);
  // Follows the same path as the build. Entries are never removed, so the first free slot proves
  // that the name is absent. Equal hashes alone do not decide, since two names may share one;
  // strcmp settles it.
  for (size_t slot = hash & (NAME_SLOTS - 1); name_slots[slot].row != nullptr; slot = (slot + 1) & (NAME_SLOTS - 1))
    if (name_slots[slot].hash == hash && std::strcmp(name_slots[slot].row->name, upper_name) == 0)
      return name_slots[slot].row;
  // dispatch_directive turns this null into NOT_A_DIRECTIVE.
  return nullptr;
}

// Gives the rows in their written order, independent of the hash table, so it works before any
// lookup. count is written unconditionally and must not be null.
const directive_row *directive_table(int *count) {
  *count = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
  return rows;
}
