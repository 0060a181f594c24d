// .DEFINE and the assignments "NAME = value" that phase 1 hands over.
#include <cstring>

#include "defines.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"

namespace {

// The name being defined; label_text is reused while the value is read.
char definition_name[MAX_NAME_LENGTH + 1];
// The value's text: parse_definition_value refuses texts past 4098 bytes.
char definition_text[4352];

int define_name_from_source() {
  int32_t value = 0;
  int32_t text_length = 0;
  double double_value = 0;
  int32_t exported = 0;

  if (is_reserved_definition_name(definition_name)) {
    report_error(error_type::DIRECTIVE_ERROR, "\"%s\" is a reserved definition label and is not user definable.\n",
                 definition_name);
    return FAILED;
  }
  // The name is refused before its value is read, so that the message
  // stands at the name's line.
  if (is_reserved_label(definition_name))
    return FAILED;
  if (find_definition(definition_name) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "\"%s\" was defined for the second time.\n", definition_name);
    return FAILED;
  }
  expect_character('=');

  // A label in the value stays a label: the definition keeps it pending.
  const int32_t saved_float = float_results_wanted;
  const int32_t saved_lookup = allow_label_address_lookup;
  float_results_wanted = 1;
  allow_label_address_lookup = 0;
  int result = parse_definition_value(&value, definition_text, &text_length, &double_value, &exported);
  float_results_wanted = saved_float;
  allow_label_address_lookup = saved_lookup;

  int added = FAILED;
  switch (result) {
    case FAILED:  // the reader has said why
      return FAILED;
    case SUCCEEDED:
      added = add_a_new_definition(definition_name, nullptr, DEFINITION_KIND_VALUE, 0, value);
      break;
    case NUMBER_END_OF_LINE:
      added = add_a_new_definition(definition_name, nullptr, DEFINITION_KIND_VALUE, 0, 0);
      break;
    case NUMBER_FLOAT:
      added = add_a_new_definition(definition_name, nullptr, DEFINITION_KIND_VALUE, 0, double_value);
      break;
    case NUMBER_STRING:
      added = add_a_new_definition(definition_name, definition_text, DEFINITION_KIND_STRING, text_length, 0);
      break;
    case NUMBER_STACK:
      added = add_a_new_definition(definition_name, nullptr, DEFINITION_KIND_STACK, 0, value);
      break;
    default:
      report_error(error_type::DIRECTIVE_ERROR, "Could not parse the definition data.\n");
      return FAILED;
  }
  if (added == FAILED)
    return FAILED;
  return exported ? add_to_export_list(definition_name) : SUCCEEDED;
}

int read_definition_name() {
  if (get_next_plain_string() == FAILED)
    return FAILED;
  size_t length = strnlen(label_text, MAX_NAME_LENGTH);
  std::memcpy(definition_name, label_text, length);
  definition_name[length] = 0;
  return SUCCEEDED;
}

}  // namespace

int directive_define() {
  if (read_definition_name() == FAILED)
    return FAILED;
  int function_form = 0;
  int defined = define_function_form(definition_name, &function_form);
  if (function_form)
    return defined;
  return define_name_from_source();
}

int define_assignment() {
  if (read_definition_name() == FAILED)
    return FAILED;
  // The name reader keeps a ':' ("X: = 5"); the assignment names X.
  char *colon = std::strchr(definition_name, ':');
  if (colon != nullptr)
    *colon = 0;
  return define_name_from_source();
}
