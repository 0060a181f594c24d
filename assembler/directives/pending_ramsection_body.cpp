// Placeholder until the structure-body reader is built: a RAM section body
// may hold no fields yet, only its closing .ENDS. Conditionals are offered
// every "."-token as in the finished reader. The structure directives
// replace this file.
#include "directives.h"
#include "driver.h"
#include "lexer.h"

int read_ramsection_body() {
  for (;;) {
    const int read = get_next_token();
    if (read == FAILED)
      return FAILED;
    if (read == SUCCEEDED && token_buffer[0] == '.') {
      const int conditional = dispatch_conditional_directive();
      if (conditional == FAILED)
        return FAILED;
      if (conditional == SUCCEEDED)
        continue;
      if (compare_ignoring_case(token_buffer, ".ENDS") == 0)
        return close_ramsection();
    }
    report_error(error_type::DIRECTIVE_ERROR, "Fields of a .RAMSECTION (here \"%s\") are not supported yet.\n",
                 token_buffer);
    return FAILED;
  }
}
