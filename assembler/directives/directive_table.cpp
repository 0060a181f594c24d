// The directive names and the handler of each. Adding a directive is adding
// a row here and writing its handler. Names are upper case without the dot;
// the dispatcher compares whole names, so ".ARRAY" or ".DBX" match no row.
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "hashmap.h"
#include "lexer.h"

namespace {

// Modes of the rows that share a handler.
constexpr int REPEAT_MODE_COUNT = 0;
constexpr int REPEAT_MODE_CONDITION = 1;

// Rows whose handler is not built yet say so when they are used, so that no
// directive name is ever taken for a label or a macro call.
constexpr auto later = directive_not_yet_supported;

int directive_define_row(int) { return directive_define(); }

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
    {"STRUCT", later, 0},
    {"ENUM", later, 0},
    {"DSTRUCT", later, 0},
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
    {"DELFUNCTION", later, 0},
    // conditionals: dispatch_conditional_directive takes them first; these
    // rows answer while it is not built
    {"IF", later, 0},
    {"IFDEF", later, 0},
    {"IFNDEF", later, 0},
    {"IFDEFM", later, 0},
    {"IFNDEFM", later, 0},
    {"IFEQ", later, 0},
    {"IFNEQ", later, 0},
    {"IFGR", later, 0},
    {"IFGREQ", later, 0},
    {"IFLE", later, 0},
    {"IFLEEQ", later, 0},
    {"IFEXISTS", later, 0},
    {"ELSE", later, 0},
    {"ELIF", later, 0},
    {"ENDIF", later, 0},
    // definitions, arrays and exports
    {"DEFINE", directive_define_row, 0},
    {"DEF", directive_define_row, 0},
    {"EQU", directive_define_row, 0},
    {"REDEFINE", later, 0},
    {"REDEF", later, 0},
    {"UNDEFINE", later, 0},
    {"UNDEF", later, 0},
    {"EXPORT", later, 0},
    {"ENUMID", later, 0},
    {"INPUT", later, 0},
    {"ARRAYDEFINE", later, 0},
    {"ARRAYDEF", later, 0},
    {"ARRAYIN", later, 0},
    {"ARRAYOUT", later, 0},
    {"ARRAYDB", later, 0},
    {"ARRAYDW", later, 0},
    {"ARRAYDL", later, 0},
    {"ARRAYDD", later, 0},
    // messages, assertions and blocks
    {"PRINT", later, 0},
    {"PRINTT", later, 0},
    {"PRINTV", later, 0},
    {"FAIL", later, 0},
    {"ASSERT", later, 0},
    {"BLOCK", directive_block, 0},
    {"ENDB", directive_endb, 0},
    {"BREAKPOINT", directive_breakpoint, 0},
    {"BR", directive_breakpoint, 0},
    {"SYM", directive_symbol, 0},
    {"SYMBOL", directive_symbol, 0},
    {"OUTNAME", later, 0},
    {"SEED", directive_seed, 0},
    {"SEEDRANDOM", directive_seedrandom, 0},
    {"CHANGEFILE", directive_changefile, 0},
    // file access
    {"FOPEN", later, 0},
    {"FCLOSE", later, 0},
    {"FSIZE", later, 0},
    {"FTELL", later, 0},
    {"FSEEK", later, 0},
    {"FREAD", later, 0},
    // character tables and string maps
    {"ASCIITABLE", later, 0},
    {"ASCTABLE", later, 0},
    {"STRINGMAPTABLE", later, 0},
    {"STRINGMAP", later, 0},
    // includes
    {"INCDIR", directive_incdir, 0},
    {"INCLUDE", directive_include, INCLUDE_MODE_INCLUDE},
    {"INC", directive_include, INCLUDE_MODE_INCLUDE},
    {"INDLUDE", directive_include, INCLUDE_MODE_SKIP},
    {"IND", directive_include, INCLUDE_MODE_SKIP},
    {"INCBIN", directive_incbin, 0},
    // user functions
    {"FUNCTION", later, 0},
};

// Built on first use; one hash and a short chain walk per "."-token.
hash_map *rows_by_name = nullptr;

int build_name_map() {
  rows_by_name = map_create();
  if (rows_by_name == nullptr)
    return FAILED;
  for (const directive_row &row : rows) {
    if (map_insert(rows_by_name, row.name, const_cast<directive_row *>(&row)) != 0) {
      map_destroy(rows_by_name);
      rows_by_name = nullptr;
      return FAILED;
    }
  }
  return SUCCEEDED;
}

}  // namespace

const directive_row *find_directive(const char *upper_name) {
  if (rows_by_name == nullptr && build_name_map() == FAILED)
    return nullptr;
  void *row = nullptr;
  if (map_find(rows_by_name, upper_name, &row) != 0)
    return nullptr;
  return static_cast<const directive_row *>(row);
}

const directive_row *directive_table(int *count) {
  *count = static_cast<int>(sizeof(rows) / sizeof(rows[0]));
  return rows;
}

void free_directive_table() {
  map_destroy(rows_by_name);
  rows_by_name = nullptr;
}

int directive_not_yet_supported(int) {
  report_error(error_type::DIRECTIVE_ERROR, "The directive %s is not supported yet.\n", token_buffer);
  return FAILED;
}
