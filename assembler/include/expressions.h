// Expression engine: calculation stacks, parsing, evaluation, functions and
// the pseudo-random generator.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "defines.h"

// --- Calculation stacks -------------------------------------------------------
// Item types and operator codes are stored in object files: fixed numbers.
inline constexpr int ITEM_KIND_VALUE = 0;
inline constexpr int ITEM_KIND_OPERATOR = 1;
inline constexpr int ITEM_KIND_LABEL = 2;
inline constexpr int ITEM_KIND_DELETED = 3;
inline constexpr int ITEM_KIND_STACK = 4;
inline constexpr int ITEM_KIND_STRING = 5;
inline constexpr int ITEM_KIND_STATE_QUERY = 6;

// A freshly started infix item carries this as type and value until a token
// reader fills it; stacks carry UNSET_MARKER in fields nobody has set yet.
inline constexpr int32_t ITEM_MARKER = 0x123456;
inline constexpr int32_t UNSET_MARKER = -123456;

// Operator and built-in function codes (stored in object files).
inline constexpr int OP_ADD = 0;
inline constexpr int OP_SUBTRACT = 1;
inline constexpr int OP_MULTIPLY = 2;
inline constexpr int OP_LEFT_PARENTHESIS = 3;
inline constexpr int OP_RIGHT_PARENTHESIS = 4;
inline constexpr int OP_OR = 5;
inline constexpr int OP_AND = 6;
inline constexpr int OP_DIVIDE = 7;
inline constexpr int OP_POWER = 8;
inline constexpr int OP_SHIFT_LEFT = 9;
inline constexpr int OP_SHIFT_RIGHT = 10;
inline constexpr int OP_MODULO = 11;
inline constexpr int OP_XOR = 12;
inline constexpr int OP_LOW_BYTE = 13;
inline constexpr int OP_HIGH_BYTE = 14;
inline constexpr int OP_NOT = 15;
inline constexpr int OP_BANK = 16;
inline constexpr int OP_LESS = 17;
inline constexpr int OP_GREATER = 18;
inline constexpr int OP_EQUAL = 19;
inline constexpr int OP_NOT_EQUAL = 20;
inline constexpr int OP_LESS_OR_EQUAL = 21;
inline constexpr int OP_GREATER_OR_EQUAL = 22;
inline constexpr int OP_LOGICAL_OR = 23;
inline constexpr int OP_LOGICAL_AND = 24;
inline constexpr int OP_LOW_WORD = 25;
inline constexpr int OP_HIGH_WORD = 26;
inline constexpr int OP_BANK_BYTE = 27;
inline constexpr int OP_ROUND = 28;
inline constexpr int OP_CEIL = 29;
inline constexpr int OP_FLOOR = 30;
inline constexpr int OP_MIN = 31;
inline constexpr int OP_MAX = 32;
inline constexpr int OP_SQRT = 33;
inline constexpr int OP_ABS = 34;
inline constexpr int OP_COS = 35;
inline constexpr int OP_SIN = 36;
inline constexpr int OP_TAN = 37;
inline constexpr int OP_ACOS = 38;
inline constexpr int OP_ASIN = 39;
inline constexpr int OP_ATAN = 40;
inline constexpr int OP_NEGATE = 41;
inline constexpr int OP_ATAN2 = 42;
inline constexpr int OP_COSH = 43;
inline constexpr int OP_SINH = 44;
inline constexpr int OP_TANH = 45;
inline constexpr int OP_LOG = 46;
inline constexpr int OP_LOG10 = 47;
inline constexpr int OP_POW = 48;
inline constexpr int OP_CLAMP = 49;
inline constexpr int OP_SIGN = 50;
inline constexpr int OP_BASE = 51;
inline constexpr int OP_SLOT = 52;
inline constexpr int OP_SLOTBASE = 53;
inline constexpr int OP_SLOTADDRESS = 54;
inline constexpr int OP_PAWORD = 55;

// Assembler state queries held by ITEM_KIND_STATE_QUERY items.
inline constexpr int STATE_QUERY_ACCU = 0;
inline constexpr int STATE_QUERY_INDEX = 1;
inline constexpr int STATE_QUERY_ALIGN = 2;
inline constexpr int STATE_QUERY_ADL = 3;

// An item's name or text (a label, a string, a definition's name) is held
// compactly: `string` points to an interned, read-only copy that every item
// with the same text shares, never "null" ("" when there is none). Items are
// therefore small plain values: copying an item copies the pointer. Writers
// build the text elsewhere and store it with set_item_string.
struct stack_item {
  int32_t type;
  uint8_t sign;
  uint8_t delta_mark;
  uint8_t was_replaced;
  uint8_t postfix_marked;
  double value;
  const char *string = "";
};

// The interned copy of text[0 .. length) (length at most MAX_NAME_LENGTH);
// the copies live until free_item_strings. Never null: on allocation failure the
// message is printed and "" comes back.
const char *intern_item_string(const char *text, size_t length);
inline void set_item_string(stack_item *item, const char *text, size_t length) {
  item->string = intern_item_string(text, length);
}
inline void set_item_string(stack_item *item, const char *text) { set_item_string(item, text, std::strlen(text)); }

inline void copy_stack_item(stack_item *to, const stack_item &from) { *to = from; }
// Frees the interned texts: the last step of the exit clean-up, after every
// table that may hold items (free_stacks leaves them, as items outlive it).
void free_item_strings();
// After phase 1, which reads nearly every expression: the search table of
// the texts goes, the texts stay; a text stored later is a copy of its own.
void release_item_string_table();

// The fields that the files carry in one byte are stored in one byte.
struct stack {
  stack_item *stack_items;
  int32_t id;
  int32_t new_id;
  int32_t file_id;
  int32_t item_count;
  int32_t line_number;
  int32_t bank;
  int32_t slot;
  int32_t base;
  int32_t section_id;
  int32_t address;
  int32_t special_kind;
  uint8_t type;
  uint8_t position;
  uint8_t relative_flag;
  uint8_t inside_section;
  uint8_t bit_offset;
  uint8_t bit_count;
  uint8_t in_function_body;
  uint8_t is_assert;
  uint8_t single_use;
  uint8_t computed;
  double result;
};

extern stack **s_stack_calculations;
extern int32_t s_stack_calculations_count;
extern int32_t s_stack_calculations_max;
extern int32_t last_stack_id;
extern int32_t allow_converted_item_backups;

stack *stack_new(int count);
int stack_register(stack *s);
stack *stack_get(int32_t id, int report);
void stack_delete(stack *s);
int stack_create_value_stack(double value);
int stack_create_label_stack(const char *name);
int stack_create_stack_stack(int32_t id);
// A label item in the stack or in a stack that one of its items refers to
// (a defined calculation is used through such a reference).
bool stack_holds_label(const stack *s);
int stacks_reorder();
int _remember_converted_stack_item(stack_item *item);
void restore_converted_stack_items();
// Deletes every stack and the backups; the registry starts empty again.
void free_stacks();
// The file id and line that new stacks and messages take (0, 0 before any file).
void current_source_position(int32_t *file_id, int32_t *line);

// --- Expression parsing and evaluation --------------------------------------
inline constexpr int CALC_POSTPONED = 2;
inline constexpr int CALC_RESULT_LABEL = 1024;
inline constexpr int CALC_RESULT_STRING = 2048;

// Mode flags of the parser, changed by the .FUNCTION reader and conditions.
extern int32_t can_calculate_now;           // 1 normally, 0 while a .FUNCTION body is read
extern int32_t in_function_body;            // 1 while a .FUNCTION body is read
extern int32_t condition_mode;              // 1 while a .IF/.ELIF/.WHILE/.ASSERT condition is read
extern int32_t allow_label_address_lookup;  // 0 where a label must stay a label
extern int32_t s_delta_counter;             // 1 while half of a label-minus-label pair is pending

// text points at the expression's first character inside source_text; cursor
// is advanced past the expression except for FAILED and CALC_POSTPONED.
// value receives number_value when the result is computed now. Mode 1 (brace
// substitution) always computes and stops at the closing '}'.
int STACK_CALCULATE(const char *text, int32_t *value, int32_t *cursor, int mode);
int resolve_items(stack_item *items, int count);
int compute_stack(stack *s, int count, double *result);
// Priority of an operator code; 0 (after a message) for codes without one.
int _get_op_priority(int op);
// Truncation toward zero; values outside 32 bits wrap modulo 2^32, NaN and
// infinities give 0.
int32_t double_to_int32(double value);
// Frees the parser's item arrays (free_stacks calls it).
void free_expression_arrays();

// --- Built-in and user functions -------------------------------------------
// The parser hands over as soon as a name equals a built-in name followed by
// '(': the reader reads from source_cursor (just after the '('), appends the
// items it leaves at items[*count] (growing *count, never past capacity) and
// puts source_cursor back, reporting the characters consumed up to and
// including the closing ')'.
int find_builtin_function(const char *name);  // an index into the built-in table, or -1
int read_builtin_function(int function, stack_item *items, int32_t *count, int32_t capacity, int32_t *consumed);

// A call "name(...)" of no built-in. Reads from source_cursor (just after the
// '(') and puts it back; answers USER_FUNCTION_NOT_FOUND, or FAILED, SUCCEEDED
// (number_value/number_double), NUMBER_FLOAT (number_double) or NUMBER_STACK
// (last_stack_id) with *consumed up to and including the ')'.
inline constexpr int USER_FUNCTION_NOT_FOUND = -1;
// A function whose body is not read yet (one that calls itself in its own
// body, or whose definition failed): the parser reports it has no result.
inline constexpr int USER_FUNCTION_NO_BODY = -2;
int call_user_function(const char *name, int32_t *consumed);

// The answer of an assembler state query (STATE_QUERY_ACCU ...), now.
int answer_state_query(int query, double *value);

// One .FUNCTION (or .DEFINE name(...)), in definition order.
inline constexpr int MAX_FUNCTION_ARGUMENTS = 64;
inline constexpr int FUNCTION_BODY_NONE = 0;   // not read (yet)
inline constexpr int FUNCTION_BODY_WHOLE = 1;  // a whole number in value
inline constexpr int FUNCTION_BODY_STACK = 5;  // a calculation: body
inline constexpr int FUNCTION_BODY_FLOAT = 6;  // a floating number in value
struct user_function {
  std::string name;  // compared exactly
  int32_t file_id = 0;
  int32_t line_number = 0;
  std::vector<std::string> parameters;  // at most MAX_FUNCTION_ARGUMENTS
  int32_t body_kind = FUNCTION_BODY_NONE;
  double value = 0;       // the number, or the body stack's id
  stack *body = nullptr;  // registered, in_function_body set
  user_function *next = nullptr;
};
extern user_function *user_functions_first;
extern user_function *user_functions_last;

// Reads the parameter list (after the "(" when parenthesis_read is 1) and
// the body from source_cursor.
int define_user_function(const char *name, int parenthesis_read);
// Exact name.
user_function *find_user_function(const char *name);
// Under the current namespace first, then under the plain name.
user_function *find_user_function_in_namespace(const char *name);
// Unlinks and frees it with its body stack.
void delete_user_function(user_function *function);
// One of the built-in names that a user function may not take (any case).
int is_builtin_function_name(const char *name);
// "namespace.name" with the current file's namespace, else the plain name;
// FAILED (after a message naming what) when it would not fit.
int name_in_current_namespace(const char *name, const char *what, std::string *result);
void free_user_functions();

// --- Label lookup during phase 1 --------------------------------------------
// Phase 1 re-reads its own stream incrementally to learn the addresses of
// labels it has passed (for .ALIGN, org(), conditions, label differences).
struct section_record;

// One label definition met in the stream; lives until the end of the run.
struct data_stream_item {
  const char *name;         // full: child label and namespace applied (at most MAX_NAME_LENGTH); kept by the parser
  section_record *section;  // its record, or null outside sections
  int32_t address;          // the running address at its definition
  int32_t section_id;       // -1 outside sections
  int32_t bank;
  int32_t slot;
  int32_t base;
};

// Where the stream read so far ends (valid after data_stream_parser_parse).
struct data_stream_position {
  int32_t address;          // inside the bank, or inside the open section
  int32_t section_id;       // -1 outside sections
  section_record *section;  // the open section's record, or null
  int32_t bank;
  int32_t slot;
  int32_t base;  // -1 when none
};
extern data_stream_position data_stream_parser_position;

// 1 only while phase 1 runs (set and cleared by the driver); afterwards the
// parser does nothing and the label map keeps what it learnt.
extern int32_t phase_1_running;

int data_stream_parser_parse();
data_stream_item *data_stream_parser_find_label(const char *name);
// Turns the label item into a value item: the sum of the wanted properties.
int find_label_property(stack_item *item, int want_bank, int want_base, int want_slot);
// Forgets every item, the map and the read position (exit clean-up).
void free_data_stream_parser();
// After phase 1: frees the recorded labels when nothing left can look one up
// (no definition of a label, and no stack item of a label-minus-label pair
// while the pairs are computed); the later phases then find none, as they
// would have asked for none.
void release_unneeded_phase1_labels();

// --- Random numbers -------------------------------------------------------------
void random_seed(uint32_t seed);
uint32_t random_next();
// min + (random_next() mod (max - min + 1)), the modulo bias kept on purpose
// so that a seed always gives the same values.
int32_t random_in_range(int32_t min, int32_t max);
