// .FUNCTION and .DELFUNCTION, and the function form of .DEFINE.
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "source.h"

namespace {

// The name is read into label_text, which the definition reuses.
char function_name[MAX_NAME_LENGTH + 1];

int read_function_name() {
  if (get_next_plain_string() == FAILED)
    return FAILED;
  size_t length = strnlen(label_text, MAX_NAME_LENGTH);
  std::memcpy(function_name, label_text, length);
  function_name[length] = 0;
  return SUCCEEDED;
}

}  // namespace

int directive_function(int) {
  if (read_function_name() == FAILED)
    return FAILED;
  return define_user_function(function_name, 0);
}

int directive_delfunction(int) {
  if (read_function_name() == FAILED)
    return FAILED;
  user_function *f = find_user_function(function_name);
  if (f == nullptr) {
    report_error(error_type::WARNING, "Could not .DELFUNCTION \"%s\".\n", function_name);
    return SUCCEEDED;
  }
  delete_user_function(f);
  return SUCCEEDED;
}

int define_function_form(const char *name, int *handled) {
  // Only the spelling .DEFINE, and only with the "(" right after the name.
  *handled =
      std::strcmp(directive_name, "DEFINE") == 0 && source_cursor < source_size && source_text[source_cursor] == '(';
  if (!*handled)
    return SUCCEEDED;
  source_cursor++;
  return define_user_function(name, 1);
}
