// Placeholder until the expression parser is built: every expression is
// refused. The expression engine deletes this file when it lands.
#include "driver.h"
#include "expressions.h"

int STACK_CALCULATE(const char *, int32_t *, int32_t *, int) {
  report_error(error_type::STACK_CALCULATE, "Expressions are not yet supported.\n");
  return FAILED;
}
