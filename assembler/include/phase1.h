// Phase 1 core: the line loop, the definitions table, the CP1610 encoder and
// the macro call stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defines.h"
#include "hashmap.h"

// --- Phase 1 line loop --------------------------------------------------------
int phase_1();
// Examines the token in token_buffer (reading its operands): FAILED,
// SUCCEEDED, NOT_RECOGNISED or END_OF_SOURCE.
int classify_token();
// Set when -c let phase 1 go on past an error; phase 4 then fails at its end.
extern int32_t errors_continued;

// --- CP1610 instruction encoder ---------------------------------------------
// What a row's operands look like, and so how its word is built.
enum class operand_form : int32_t {
  none = 0,             // no operand
  one_register = 1,     // "r", R0-R7, added to the opcode
  low_register = 2,     // "r", R0-R3 (GSWD)
  shift = 3,            // "r[, 1|2]", R0-R3; a shift by 2 adds 4
  register_pair = 4,    // "s, d": opcode + d + 8 * s
  branch = 5,           // "v"; the opcode is the branch condition
  external_branch = 6,  // BEXT "e, v", e in 0-15
  jump = 7,             // "v"; the opcode is the interrupt mode
  jump_subroutine = 8,  // "r, v", R4-R6; the opcode is the interrupt mode
  direct = 9,           // "v, r" (or "r, v" with register_first)
  indirect = 10,        // "m, r", m in R1-R6 (or "r, m" with register_first)
  immediate = 11,       // "v, r" (or "r, v" with register_first)
  jump_register = 12,   // JR "r": opcode + 8 * r
  test_register = 13,   // TSTR "r": opcode + 9 * r
  clear_register = 14,  // CLRR "r": opcode + 9 * r
  push_register = 15,   // PSHR "r": opcode + r
  pull_register = 16,   // PULR "r": opcode + r
  end = 255,            // the terminator row
};
// What sets a row apart from the others of its form.
namespace row_flags {
inline constexpr uint32_t none = 0;
inline constexpr uint32_t optional_two = 1u << 0;        // SIN: an operand "2" adds 1 to the opcode
inline constexpr uint32_t implied_r5 = 1u << 1;          // CALL: JSR R5 without the register operand
inline constexpr uint32_t starts_double_byte = 1u << 2;  // SDBD: the next immediate takes two words
inline constexpr uint32_t register_first = 1u << 3;      // MVO, MVO@, MVOI: the register is the first operand
inline constexpr uint32_t operand_optional = 1u << 4;    // NOPP: alone it is the branch with displacement 0
inline constexpr uint32_t takes_double_byte = 1u << 5;   // after SDBD the value goes in two 8-bit words
}  // namespace row_flags
struct instruction_row {
  const char *mnemonic;  // upper case, at most 4 characters
  int32_t opcode;        // the base opcode; branch condition or interrupt mode
  operand_form form;
  uint32_t flags = row_flags::none;
};
inline constexpr int INSTRUCTION_ROW_COUNT = 86;
// The rows in matching order, then the terminator row "E" of form end.
extern const instruction_row instruction_table[INSTRUCTION_ROW_COUNT + 1];
// The rows whose mnemonic begins with c (either case): the first row's index
// and their count (0 for characters that begin no mnemonic).
void instruction_group(unsigned char c, int *first, int *count);

// 1 right after SDBD, 0 after every other instruction.
extern int32_t sdbd_pending;
// SUCCEEDED, FAILED or NOT_RECOGNISED for the mnemonic in token_buffer.
int encode_instruction();
// "k<line> y<value & $FFFF> "
void emit_word(int32_t value);
// Operand readers on an explicit index into source_text; the index moves
// past the operand only when one was read.
int read_register(int32_t *cursor, int32_t *number);
inline constexpr int OPERAND_NONE = 0;
inline constexpr int OPERAND_VALUE = 1;
inline constexpr int OPERAND_LABEL = 2;
inline constexpr int OPERAND_STACK = 3;
// *kind is one of the OPERAND_ codes; a label is copied to name_buffer
// (MAX_NAME_LENGTH + 1 bytes), a stack id goes to *value.
int read_value_operand(int32_t *cursor, int32_t *value, int *kind, char *name_buffer);

// --- Definitions table ------------------------------------------------------
extern hash_map *definitions_map;
// String definitions among them: the token reader looks every token up only
// while there are any.
extern int32_t string_definition_count;
extern std::vector<std::string> export_list;

int add_a_new_definition(const char *name, const char *text, int kind, int text_length, double value);
int redefine_definition(const char *name, const char *text, int kind, int text_length, double value);
int delete_definition(const char *name);
definition *find_definition(const char *name);
// map_erase and map_insert of definitions_map for a record that leaves the
// table for a while and comes back (a macro call's shadowed definitions).
int tracked_erase(const char *name);
int tracked_insert(definition *def);
// For a name bound again and again (macro arguments): its hash made once by
// map_hash. take_out_definition takes the record of that name out of the
// table and gives it to the caller (null: there was none);
// add_absent_definition is add_a_new_definition for a name known to be
// absent.
definition *take_out_definition(const char *name, uint32_t hash);
int add_absent_definition(const char *name, uint32_t hash, const char *text, int kind, int text_length, double value);
// redefine_definition and delete_definition with the name's hash.
int redefine_hashed_definition(const char *name, uint32_t hash, const char *text, int kind, int text_length,
                               double value);
int delete_hashed_definition(const char *name, uint32_t hash);
int is_reserved_label(const char *name);
int is_reserved_definition_name(const char *name);
int add_to_export_list(const char *name);
char *duplicate_string(const char *text, int length);
void free_definitions();

// --- Macro call stack ---------------------------------------------------------
// One entry per macro call (or include) in progress, newest last.
struct call_stack_entry {
  std::string file_name;
  int32_t line;
  std::string macro_name;  // the macro that contained the call site, or empty
};
extern std::vector<call_stack_entry> call_stack;
// The innermost macro being expanded, or null outside macros.
const char *active_macro_name();
// Above 0 while a token comes from a macro body (macro arguments expand then).
extern int32_t macro_depth;
// An include spliced delta bytes into source_text at position: every running
// macro call and repetition whose saved positions lie at or after it moves.
void shift_running_positions(int32_t position, int32_t delta);

// --- Macro runtime --------------------------------------------------------------
struct macro_record;
struct macro_argument_view;
// Call kinds of a running macro.
inline constexpr int MACRO_CALL_PLAIN = 0;
inline constexpr int MACRO_CALL_DBM = 1;
inline constexpr int MACRO_CALL_DWM = 2;
inline constexpr int MACRO_CALL_DLM = 3;
inline constexpr int MACRO_CALL_DDM = 4;
inline constexpr int MACRO_CALL_INCBIN = 5;
inline constexpr int MACRO_CALL_FILTER = 6;
// Nested calls stop here with a message (a macro calling itself for ever).
inline constexpr int MAX_MACRO_DEPTH = 16384;
// The macro of that name: with with_namespace first "namespace.name" (the
// running macro's namespace, else the current file's), then the plain name.
// SUCCEEDED with *macro null when there is none; FAILED after a message.
int find_macro(const char *name, int with_namespace, macro_record **macro);
// The innermost running macro, or null outside macros.
const macro_record *running_macro();
// 1 when the macro is one of the running calls.
int macro_is_running(const macro_record *macro);
// A call from the line loop or .INVOKE: the arguments follow at the cursor
// (in parentheses when a "(" stands directly there).
int call_macro(macro_record *macro);
// .ENDM of the running call: back to the call site, the next data item of a
// filter call.
int end_macro_call();
// .SHIFT: the first argument goes, the rest move down and are bound again.
int shift_macro_arguments();
// The filter drivers: the next data item of .DBM/.DWM/.DLM/.DDM/.FILTER
// (directive_name as written, for messages), or the next chunk of an
// .INCBIN FILTER; the macro runs once per item.
struct incbin_filter_data {
  const uint8_t *bytes = nullptr;  // the file's data
  int32_t position = 0;            // next byte to take
  int32_t remaining = 0;           // bytes still to take
  int32_t filter_size = 1;         // 1 .. 4 bytes per chunk
  int32_t swap = 0;
  int32_t index = 0;  // running chunk index
};
int run_filter_macro(macro_record *macro, int call_kind, const char *directive_name, int first);
// Takes over data (a heap record made with new); frees it when the bytes end.
int run_incbin_filter(macro_record *macro, incbin_filter_data *data, int first);
// "_out" (or "_OUT") written with width 1 .. 4 bytes.
int write_filter_output(const char *directive_name, int width);
// The line loop: before every token inside a macro, the line's string
// arguments are written into the text; after the token the text is put back.
int run_macro_replacements();
void restore_replaced_line();
// The same view as get_macro_argument, of the invocation depth levels out
// from the innermost (0 innermost); FAILED when there is none.
int get_macro_argument_at(int32_t depth, int32_t number, macro_argument_view *view);
// The kind in get_macro_argument's view of argument number of the innermost
// invocation (0 outside macros or for a number it was not given), without
// the rest of the view.
int macro_argument_kind(int32_t number);
// The argument count of the innermost invocation, -1 outside macros.
int32_t macro_argument_count();
void free_macro_runtime();
// The call stack of error traces: an entry for the current position (with
// the running macro's name), and its removal.
int call_stack_push();
int call_stack_item_pop();

// --- Label sizes --------------------------------------------------------------
// The size of a named RAM section field, for the linker.
struct label_sizeof_record {
  std::string name;
  int32_t size = 0;
};
// Oldest first, as define_label_sizeof appends them; the output files list
// them newest first.
extern std::vector<label_sizeof_record> label_sizeof_list;

// The definitions "_sizeof_<name>" and "_paddingof_<name>"; none with -s.
// Each fails with the length message when the definition's name would be
// longer than MAX_NAME_LENGTH, or with the second-time message.
// A label's name as the later phases will give it: with the current file's
// namespace in front, so that size definitions and label sizes name the
// label itself.
std::string name_as_labelled(const std::string &name);
// A RAM section field: a label_sizeof record and its _sizeof_ (not for "."),
// under the name the field's label gets.
int define_label_sizeof(const std::string &name, int32_t size);
// A member's size: in a RAM section body through define_label_sizeof, else a
// plain definition, exported when exported is 1.
int define_member_size(const std::string &name, int32_t size, int in_ram_body, int exported);
int define_padding_size(const std::string &name, int32_t padding, int exported);
// FAILED after "The label ... is too long" when a name of prefix_length +
// name.size() characters would exceed MAX_NAME_LENGTH.
int check_built_name_length(size_t prefix_length, const std::string &name, const char *prefix);
void free_label_sizes();
