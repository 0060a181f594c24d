// The value part of a definition line (.DEFINE and its relatives).
#include <cstring>

#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "lexer_text.h"
#include "source.h"

// A definition text may grow to this many bytes from a list of operands.
static constexpr int32_t DEFINITION_TEXT_LIMIT = DEFINITION_TEXT_CAPACITY - 1;

// Consumes the keyword EXPORT when it is the next word on this line.
static int export_keyword_follows() {
  int32_t index = source_cursor;
  while (is_blank(text_at(index)) || text_at(index) == ',')
    index++;
  static constexpr char WORD[] = "EXPORT";
  for (int k = 0; WORD[k] != '\0'; k++)
    if (to_upper_ascii(text_at(index + k)) != WORD[k])
      return 0;
  char after = text_at(index + 6);
  if (!(after == '\n' || after == '\0' || after == ',' || is_blank(after)))
    return 0;
  source_cursor = index + 6;
  return 1;
}

// Numbers join a definition string as their low byte, and bits 8-15 as a
// second byte when they are 256 or more.
static void append_number_bytes(char *text, int32_t *length, int32_t number) {
  text[(*length)++] = static_cast<char>(number & 0xFF);
  if (number >= 256)
    text[(*length)++] = static_cast<char>((number >> 8) & 0xFF);
}

static int computation_after_operand() {
  report_error(error_type::DIRECTIVE_ERROR, "A computation cannot be output as a string.\n");
  return FAILED;
}

static int unusable_list_operand() {
  report_error(error_type::DIRECTIVE_ERROR, "Could not parse the definition data.\n");
  return FAILED;
}

int parse_definition_value(int32_t *value, char *text_buffer, int32_t *text_length, double *double_value,
                           int32_t *exported) {
  *exported = 0;
  *text_length = 0;
  int result = input_number();
  if (result == NUMBER_LABEL) {
    if (stack_create_label_stack(label_text) == FAILED)
      return FAILED;
    result = NUMBER_STACK;
  }
  if (result == NUMBER_STACK) {
    stack *calculation = stack_get(last_stack_id, 1);
    if (calculation == nullptr)
      return FAILED;
    calculation->position = 0;  // owned by the definition, not by a place in the output
    *value = last_stack_id;
    if (export_keyword_follows())
      *exported = 1;
    while (is_blank(text_at(source_cursor)))
      source_cursor++;
    char c = text_at(source_cursor);
    if (c != '\n' && c != '\0')
      return computation_after_operand();
    if (c == '\n') {
      source_cursor++;
      count_line_break();
    }
    return NUMBER_STACK;
  }

  int kind = NUMBER_END_OF_LINE;
  int32_t length = 0;
  for (int operands = 0; result != NUMBER_END_OF_LINE; operands++) {
    if (result == FAILED)
      return FAILED;
    // A label or a calculation after the first operand can join no list; a
    // definition made of the first operand alone would be wrong.
    if (result == NUMBER_LABEL || result == NUMBER_STACK)
      return unusable_list_operand();
    if (operands == 0) {
      kind = result;
      *value = number_value;
      *double_value = number_double;
      if (result == NUMBER_STRING) {
        if (string_size > DEFINITION_TEXT_LIMIT) {
          report_error(error_type::INPUT_ERROR,
                       "The string is too long (max %d characters allowed). Please adjust "
                       "MAX_NAME_LENGTH in shared.h and recompile ZEB.\n",
                       MAX_NAME_LENGTH);
          return FAILED;
        }
        memcpy(text_buffer, label_text, string_size);
        length = string_size;
      }
    } else {
      if (kind != NUMBER_STRING) {
        length = 0;
        append_number_bytes(text_buffer, &length, *value);
        kind = NUMBER_STRING;
      }
      bool fits =
          result == NUMBER_STRING ? length + string_size <= DEFINITION_TEXT_LIMIT : length <= DEFINITION_TEXT_LIMIT - 2;
      if (!fits) {
        report_error(error_type::INPUT_ERROR,
                     "The definition string is too long. Increase MAX_NAME_LENGTH in shared.h and recompile ZEB.\n");
        return FAILED;
      }
      if (result == NUMBER_STRING) {
        memcpy(text_buffer + length, label_text, string_size);
        length += string_size;
      } else {
        append_number_bytes(text_buffer, &length, number_value);
      }
    }
    if (export_keyword_follows())
      *exported = 1;
    result = input_number();
  }
  count_line_break();  // input_number consumed the line break but leaves counting to us
  if (kind == NUMBER_STRING) {
    text_buffer[length] = '\0';
    *text_length = length;
  }
  return kind;
}
