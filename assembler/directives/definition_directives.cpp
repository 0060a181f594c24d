// .DEFINE, .REDEFINE, .UNDEFINE and .EXPORT, and the assignments
// "NAME = value" that phase 1 hands over.
#include <cstring>

#include "defines.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// The name being defined; label_text is reused while the value is read.
char definition_name[MAX_NAME_LENGTH + 1];
// The value's text: parse_definition_value refuses texts past 4098 bytes.
char definition_text[4352];

// .DEFINE refuses a name that exists; .REDEFINE replaces it (or makes it)
// and wants a value.
enum class definition_mode { define, redefine };

int define_name_from_source(definition_mode mode) {
  int32_t value = 0;
  int32_t text_length = 0;
  double double_value = 0;
  int32_t exported = 0;

  if (refuse_reserved_definition_name(definition_name))
    return FAILED;
  // The name is refused before its value is read, so that the message
  // stands at the name's line.
  if (is_reserved_label(definition_name))
    return FAILED;
  if (mode == definition_mode::define && find_definition(definition_name) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "\"%s\" was defined for the second time.\n", definition_name);
    return FAILED;
  }
  expect_character('=');
  // Refused before the reader counts the line break, so that the message
  // stands at this line.
  if (mode == definition_mode::redefine && at_end_of_line()) {
    report_error(error_type::DIRECTIVE_ERROR, "Could not parse the definition data.\n");
    return FAILED;
  }

  // A label in the value stays a label: the definition keeps it pending.
  int result;
  {
    mode_switch fractions(&float_results_wanted, 1);
    mode_switch lookup(&allow_label_address_lookup, 0);
    result = parse_definition_value(&value, definition_text, &text_length, &double_value, &exported);
  }

  const char *text = nullptr;
  int kind = DEFINITION_KIND_VALUE;
  double stored = 0;
  switch (result) {
    case FAILED:  // the reader has said why
      return FAILED;
    case SUCCEEDED:
      stored = value;
      break;
    case NUMBER_END_OF_LINE:  // .DEFINE X: 0 (.REDEFINE has refused it above)
      break;
    case NUMBER_FLOAT:
      stored = double_value;
      break;
    case NUMBER_STRING:
      text = definition_text;
      kind = DEFINITION_KIND_STRING;
      break;
    case NUMBER_STACK:
      kind = DEFINITION_KIND_STACK;
      stored = value;
      break;
    default:
      report_error(error_type::DIRECTIVE_ERROR, "Could not parse the definition data.\n");
      return FAILED;
  }
  const int added = mode == definition_mode::define
                        ? add_a_new_definition(definition_name, text, kind, text_length, stored)
                        : redefine_definition(definition_name, text, kind, text_length, stored);
  if (added == FAILED)
    return FAILED;
  return exported ? add_to_export_list(definition_name) : SUCCEEDED;
}

int read_definition_name() {
  // The name reader would go on to the next line and take its first word.
  if (at_end_of_line()) {
    report_error(error_type::DIRECTIVE_ERROR, "%s needs a definition name.\n", token_buffer);
    return FAILED;
  }
  if (get_next_plain_string() == FAILED)
    return FAILED;
  if (label_text[0] == '\0') {  // "(" or another character no name holds
    report_error(error_type::DIRECTIVE_ERROR, "%s needs a definition name.\n", token_buffer);
    return FAILED;
  }
  size_t length = strnlen(label_text, MAX_NAME_LENGTH);
  std::memcpy(definition_name, label_text, length);
  definition_name[length] = 0;
  return SUCCEEDED;
}

// Messages quote the directive as the user wrote it, without the dot.
void copy_written_name(char *to) {
  const char *from = token_buffer[0] == '.' ? token_buffer + 1 : token_buffer;
  size_t length = strnlen(from, MAX_NAME_LENGTH);
  std::memcpy(to, from, length);
  to[length] = 0;
}

// Reads the names of a .UNDEFINE or .EXPORT line and hands each to take.
// A word that stops at once (at "(" or ")") is no name: taking it would
// never move past it.
template <typename Take>
int read_name_list(const char *written, const char *missing_message, Take take) {
  int names = 0;
  for (;;) {
    const int read = read_label_word();
    if (read == FAILED)
      return FAILED;
    if (read == NUMBER_END_OF_LINE)
      break;
    if (label_text[0] == '\0') {
      names = 0;
      break;
    }
    if (take(label_text) == FAILED)
      return FAILED;
    names++;
  }
  if (names == 0) {
    report_error(error_type::DIRECTIVE_ERROR, missing_message, written);
    return FAILED;
  }
  count_line_break();
  return SUCCEEDED;
}

}  // namespace

int refuse_reserved_definition_name(const char *name) {
  if (!is_reserved_definition_name(name))
    return 0;
  report_error(error_type::DIRECTIVE_ERROR, "\"%s\" is a reserved definition label and is not user definable.\n", name);
  return 1;
}

int keyword_on_this_line(const char *word) { return !at_end_of_line() && compare_next_symbol(word) == 1; }

int directive_define() {
  if (read_definition_name() == FAILED)
    return FAILED;
  int function_form = 0;
  int defined = define_function_form(definition_name, &function_form);
  if (function_form)
    return defined;
  return define_name_from_source(definition_mode::define);
}

int define_assignment() {
  if (read_definition_name() == FAILED)
    return FAILED;
  // The name reader keeps a ':' ("X: = 5"); the assignment names X.
  char *colon = std::strchr(definition_name, ':');
  if (colon != nullptr)
    *colon = 0;
  return define_name_from_source(definition_mode::define);
}

int directive_redefine(int) {
  if (read_definition_name() == FAILED)
    return FAILED;
  return define_name_from_source(definition_mode::redefine);
}

int directive_undefine(int) {
  char written[MAX_NAME_LENGTH + 1];
  copy_written_name(written);
  return read_name_list(written, ".%s requires definition name(s).\n", [&written](const char *name) {
    if (delete_definition(name) == 0)
      report_error(error_type::WARNING, "Could not .%s \"%s\".\n", written, name);
    return SUCCEEDED;
  });
}

int directive_export(int) {
  return read_name_list("EXPORT", ".%s requires definition name(s).\n",
                        [](const char *name) { return add_to_export_list(name); });
}
