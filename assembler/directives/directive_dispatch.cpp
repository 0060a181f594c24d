// The directive dispatcher, and the directives it carries out itself: the
// file markers, .ASM/.ENDASM and .M.
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// The name as written without its dot, upper-cased: built here rather than
// taken from directive_name, since a string definition may have replaced
// the token after the lexer filled that buffer.
char upper_name[MAX_NAME_LENGTH + 1];

void build_upper_name() {
  int32_t length = token_length - 1;
  if (length > MAX_NAME_LENGTH)
    length = MAX_NAME_LENGTH;
  for (int32_t i = 0; i < length; i++) {
    char c = token_buffer[i + 1];
    upper_name[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  upper_name[length < 0 ? 0 : length] = '\0';
}

}  // namespace

int dispatch_directive() {
  int result = dispatch_conditional_directive();
  if (result != NOT_A_CONDITIONAL)
    return result;
  if (token_length < 2 || token_buffer[0] != '.')
    return NOT_A_DIRECTIVE;
  build_upper_name();
  const directive_row *row = find_directive(upper_name);
  if (row == nullptr)
    return NOT_A_DIRECTIVE;
  return row->handler(row->mode);
}

int directive_changefile(int) { return process_changefile_marker(); }

int directive_e(int) { return process_end_file_marker(); }

int directive_m(int) {
  line_numbering_enabled = line_numbering_enabled ? 0 : 1;
  return SUCCEEDED;
}

// Outside a region that .ENDASM skips, .ASM has nothing to end.
int directive_asm(int) { return SUCCEEDED; }

// Skips everything up to the matching .ASM (nested pairs counted), or up to
// the end of the current file, whose end marker is then read as usual.
// Nothing in between is assembled, expanded or substituted; quoted strings
// are passed over unread.
int directive_endasm(int) {
  int depth = 1;
  while (depth > 0) {
    int32_t start = 0, length = 0;
    const int read = next_skipped_dot_token(&start, &length);
    if (read == FAILED)
      return FAILED;
    if (read == SKIP_END_OF_TEXT) {
      // The loader ends every text with an end marker; only a damaged text
      // gets here.
      report_error(error_type::DIRECTIVE_ERROR, ".ENDASM must end to .ASM.\n");
      return FAILED;
    }
    // The end marker is read again as usual, and it lowers the isolation
    // level itself.
    if (length == 2 && source_text[start + 1] == 'E') {
      source_cursor = start;
      return SUCCEEDED;
    }
    if (skipped_token_is(start, length, "ASM"))
      depth--;
    else if (skipped_token_is(start, length, "ENDASM"))
      depth++;
  }
  return SUCCEEDED;
}
