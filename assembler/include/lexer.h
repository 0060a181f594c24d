// Lexer: the token reader, input_number and their result variables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "defines.h"
#include "source.h"

// --- Token reader -------------------------------------------------------------
extern char token_buffer[4096];  // the last token read by get_next_token
extern int32_t token_length;
extern int32_t token_start_index;  // where get_next_token found the token's first character
extern char directive_name[2048];  // upper-case form of a "."-token, without the dot
extern int32_t token_substitution_enabled;

void skip_blanks_and_line_breaks();
int get_next_token();
int get_next_plain_string();
int skip_next_token();
int read_label_word();
int compare_ignoring_case(const char *a, const char *b);
// Copies at most capacity - 1 bytes of text (less when it ends sooner) and
// ends the copy with a NUL: the quoted form of a token for a message.
void copy_text_bounded(char *destination, size_t capacity, const char *text);
int compare_next_symbol(const char *word);
int expect_character(char c);

// Cursor helpers of the instruction encoder, on an explicit index.
inline int32_t skip_blanks_at(int32_t index) {
  while (index < source_size && (source_text[index] == ' ' || source_text[index] == '\t'))
    index++;
  return index;
}
// 1 when index, past any blanks, stands at the operands' end: the text's
// end, a NUL, a line break, ";" or a continued line.
inline int operands_end_past_blanks(int32_t index) {
  if (index >= source_size)
    return 1;
  const char c = source_text[index];
  return c == '\0' || c == '\n' || c == '\r' || c == ';' ||
         (c == '\\' && index + 1 < source_size && source_text[index + 1] == '\n');
}
inline int operands_end_at(int32_t index) { return operands_end_past_blanks(skip_blanks_at(index)); }
// 1 with *index after the "," that the blanks at *index lead to, else 0.
inline int comma_at(int32_t *index) {
  const int32_t next = skip_blanks_at(*index);
  if (static_cast<uint32_t>(next) >= static_cast<uint32_t>(source_size) || source_text[next] != ',')
    return 0;
  *index = next + 1;
  return 1;
}
// operands_end_at, and then the cursor after the blanks.
inline int finish_operands_at(int32_t index) {
  index = skip_blanks_at(index);
  if (!operands_end_past_blanks(index))
    return 0;
  source_cursor = index;
  return 1;
}

// --- Operand input ------------------------------------------------------------
extern int32_t number_value;
extern double number_double;
extern char label_text[MAX_NAME_LENGTH + 1];
extern int32_t string_size;
extern int32_t size_hint;         // 0 none, 1 byte, 2 word, 3 24 bits, 4 32 bits
extern int32_t size_hint_origin;  // 1 written (or -h), 2 deduced from the value
extern int32_t operand_is_immediate;

// Switches that callers set around one call of input_number.
extern int32_t input_number_expects_calculations;  // default 1
extern int32_t input_number_process_escapes;       // default 1
extern int32_t input_allow_immediate;
extern int32_t input_allow_ampersand;
extern int32_t input_number_stop_at_sign;
extern int32_t input_number_return_digits_as_string;
extern int32_t float_results_wanted;

// Sets one switch (these, or the parser's mode flags in expressions.h that
// input_number passes on) for the rest of a scope and puts its earlier value
// back on every way out of it, early returns included.
struct mode_switch {
  mode_switch(int32_t *which, int32_t value) : flag(which), saved(*which) { *which = value; }
  ~mode_switch() { *flag = saved; }
  mode_switch(const mode_switch &) = delete;
  mode_switch &operator=(const mode_switch &) = delete;
  int32_t *flag;
  int32_t saved;
};

int input_number();
int read_size_suffix();
int process_escapes(char *text, int32_t *length);
int definition_to_result(const definition *def);

// Reads the rest of a definition line. text_buffer must hold
// DEFINITION_TEXT_CAPACITY bytes (a list of operands may build up to 4098).
inline constexpr int DEFINITION_TEXT_CAPACITY = 4099;
int parse_definition_value(int32_t *value, char *text_buffer, int32_t *text_length, double *double_value,
                           int32_t *exported);

// --- Label names: the label stack, child labels, namespaces ------------------
// The label stack: entry 0 holds the most recent label without a leading "@",
// entry k the most recent one with k leading "@", from its last "@" on.
inline constexpr int LABEL_STACK_DEPTH = 256;
extern char label_stack[LABEL_STACK_DEPTH][MAX_NAME_LENGTH + 1];
// Entry 0 of the label stack: what "__label__" reads.
extern char (&latest_label_name)[MAX_NAME_LENGTH + 1];
// The number of leading "@" of the most recent label definition.
extern int32_t label_level;
// The full text of the most recent label definition.
extern char latest_label[MAX_NAME_LENGTH + 1];
// Replaces the name "__label__" (any letter case) by latest_label_name.
void replace_label_placeholder(char *name);
// Empties every entry (phase 1 calls it when it starts).
void clear_label_stack();
// Records a label definition (anonymous names leave the stack alone).
int add_label_to_label_stack(const char *name);
// A child-label reference ("@@x") as the full name the stack makes of it.
int get_full_label(const char *name, char *result);
// FAILED with a message for names of MAX_NAME_LENGTH + 1 characters or more.
int check_label_length(const char *name);
// "L<prefix><text> " with blanks of text turned into "_" (generated labels).
int write_named_label(const char *prefix, const char *text);

// While set, no namespace is added anywhere.
extern int32_t namespacing_suppressed;
// While set, names get the current namespace even outside isolated files.
extern int32_t force_namespace;
int labels_get_namespace();
int add_namespace_to_a_label(char *name, int capacity, int use_file_namespace);
// "namespace.name" in place; what names the caller in the message.
int add_namespace_prefix(char *name, int capacity, const char *what, const char *name_space);
// The same with the current file's namespace; no change when it has none.
int add_file_namespace_prefix(char *name, int capacity, const char *what);
// The CHILDLABELS rule of macro bodies: for_definition adds the namespace too.
int apply_macro_local_prefix(int for_definition, char *name, int capacity);

// --- Macro arguments and {...} substitution ------------------------------------
// Macro-argument expansion: whole_kind and whole_value may be null.
int expand_macro_arguments_nested(char *text, int *whole_kind, double *whole_value);
int expand_macro_arguments(char *text, int *replacements, int *numbered_references, int *whole_kind,
                           double *whole_value);
// {...} substitution; length (may be null) is both the input and output length.
int substitute_braces(int capacity, char *text, int32_t *length);

// What the readers need of the innermost running macro invocation. Argument
// fields are filled when number is 1 .. argument_count.
struct macro_argument_view {
  const char *macro_name = nullptr;
  int32_t argument_count = 0;
  int32_t invocation_number = 0;  // the macro's call counter; "\@" reads it minus 1
  int32_t kind = 0;               // an input_number result: 1, 3, 4, 5 or 6
  double value = 0;               // the number, or the stack id for kind 5
  const char *text = nullptr;     // label or string text; numbers: as written
  int32_t text_length = 0;
  int32_t is_immediate = 0;
  int32_t source_position = 0;  // where the argument's text starts in source_text
  // Of the macro record and the invocation, for the label-name rules.
  const char *isolation_namespace = nullptr;  // empty or null for none
  int32_t child_labels = 0;                   // the macro was declared with CHILDLABELS
  int32_t saved_label_level = 0;              // label_level at the call
};
// FAILED when no macro invocation is running. Reads the invocation at
// macro_depth - 1: lowering macro_depth for a while makes the enclosing
// invocation the current one (the nested expansion does so).
int get_macro_argument(int32_t number, macro_argument_view *view);
// The expansion with the argument reader as a parameter (get_macro_argument
// in the assembler).
using macro_argument_reader = int (*)(int32_t number, macro_argument_view *view);
int expand_macro_arguments_using(macro_argument_reader reader, char *text, int *replacements, int *numbered_references,
                                 int *whole_kind, double *whole_value);
int expand_macro_arguments_nested_using(macro_argument_reader reader, char *text, int *whole_kind, double *whole_value);
