// Expression engine: calculation stacks, parsing, evaluation, functions and
// the pseudo-random generator.
#pragma once

#include <cstdint>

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

struct stack_item {
  int32_t type;
  uint8_t sign;
  uint8_t delta_mark;
  uint8_t was_replaced;
  uint8_t postfix_marked;
  double value;
  char string[MAX_NAME_LENGTH + 1];
};

struct stack {
  stack_item *stack_items;
  int32_t id;
  int32_t new_id;
  int32_t position;
  int32_t file_id;
  int32_t item_count;
  int32_t line_number;
  int32_t type;
  int32_t bank;
  int32_t slot;
  int32_t relative_flag;
  int32_t base;
  int32_t inside_section;
  int32_t section_id;
  int32_t address;
  int32_t special_kind;
  int32_t bit_offset;
  int32_t bit_count;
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
int stacks_reorder();
int _remember_converted_stack_item(stack_item *item);
void restore_converted_stack_items();
void free_stacks();

// --- Expression parsing and evaluation --------------------------------------
inline constexpr int CALC_POSTPONED = 2;
inline constexpr int CALC_RESULT_LABEL = 1024;
inline constexpr int CALC_RESULT_STRING = 2048;

// text points at the expression's first character inside source_text; cursor
// is advanced past the expression except for FAILED and CALC_POSTPONED.
int STACK_CALCULATE(const char *text, int32_t *value, int32_t *cursor, int mode);
int resolve_items(stack_item *items, int count);
int compute_stack(stack *s, int count, double *result);

// --- Random numbers -------------------------------------------------------------
void random_seed(uint32_t seed);
uint32_t random_next();
// min + (random_next() mod (max - min + 1)), the modulo bias kept on purpose
// so that a seed always gives the same values.
int32_t random_in_range(int32_t min, int32_t max);
