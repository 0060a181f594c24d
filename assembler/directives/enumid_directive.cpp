// .ENUMID: consecutive values handed out to names, one name per line.
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"

namespace {

// The running sequence: a start value begins it, each name takes the next.
int32_t next_value = 0;
int32_t step = 1;
int32_t export_names = 0;
int32_t started = 0;

int start_sequence(int32_t start) {
  next_value = start;
  step = 1;
  export_names = 0;
  started = 1;
  if (keyword_on_this_line("STEP")) {
    skip_next_token();
    if (input_number() != SUCCEEDED) {
      report_error(error_type::DIRECTIVE_ERROR, "STEP needs a value\n");
      return FAILED;
    }
    step = number_value;
  }
  if (keyword_on_this_line("EXPORT")) {
    skip_next_token();
    export_names = 1;
  }
  return SUCCEEDED;
}

int define_next(const char *name) {
  if (!started) {
    report_error(error_type::DIRECTIVE_ERROR, ".ENUMID needs the initial value when .ENUMID is used the first time.\n");
    return FAILED;
  }
  if (refuse_reserved_definition_name(name))
    return FAILED;
  if (add_a_new_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, next_value) == FAILED)
    return FAILED;
  if (export_names && add_to_export_list(name) == FAILED)
    return FAILED;
  // The sequence wraps around at 32 bits rather than overflowing.
  next_value = static_cast<int32_t>(static_cast<uint32_t>(next_value) + static_cast<uint32_t>(step));
  return SUCCEEDED;
}

}  // namespace

void reset_enumid() {
  next_value = 0;
  step = 1;
  export_names = 0;
  started = 0;
}

int directive_enumid(int) {
  switch (input_number()) {
    case FAILED:
      return FAILED;
    case SUCCEEDED:
      return start_sequence(number_value);
    case NUMBER_LABEL:
      return define_next(label_text);
    default:
      report_error(error_type::DIRECTIVE_ERROR, ".ENUMID needs a value or a definition name.\n");
      return FAILED;
  }
}
