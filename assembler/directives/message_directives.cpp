// Directives that talk to the later phases or the random generator without
// producing data: debugger symbols and breakpoints, and seeding.
#include <ctime>

#include "backend.h"
#include "directive_handlers.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"

int directive_symbol(int) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_LABEL) {
    report_error(error_type::DIRECTIVE_ERROR, ".SYM requires a symbol name.\n");
    return FAILED;
  }
  stream_command_text('Y', label_text);
  return SUCCEEDED;
}

int directive_breakpoint(int) {
  stream_put("Z ");
  return SUCCEEDED;
}

int directive_seed(int) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".SEED needs a seed value for the randon number generator.\n");
    return FAILED;
  }
  random_seed(static_cast<uint32_t>(number_value));
  return SUCCEEDED;
}

int directive_seedrandom(int) {
  random_seed(static_cast<uint32_t>(time(nullptr)));
  return SUCCEEDED;
}
