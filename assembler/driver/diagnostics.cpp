// The one console printer (with -p paging) and the source-level error
// reporter with its typed prefixes and call traces.
#include <cstdarg>
#include <cstdio>

#include "driver.h"
#include "phase1.h"
#include "source.h"

int reports_muted = 0;
int error_trace_pending = 0;  // set by report_error without -c; the exit clean-up prints the trace
int32_t console_column = 0;   // characters on the current console line; console_print only
int32_t console_line = 0;     // lines printed since the last pause; console_print only

namespace {

constexpr int FORMAT_BUFFER_SIZE = 4096;
char format_buffer[FORMAT_BUFFER_SIZE];

void write_piece(FILE *stream, const char *text, size_t length) {
  fwrite(text, 1, length, stream);
  fflush(stream);
}

void pause_console() {
  write_piece(stdout, "[Press enter to continue]", 25);
  getchar();
  console_line = 0;
  console_column = 0;
}

void pause_if_screen_full() {
  if (console_line >= options.console_height - 1)
    pause_console();
}

// Writes the formatted text, breaking it at console_width characters and
// pausing once a screenful has been written.
void write_paged(FILE *stream, char *text, int length) {
  int start = 0;
  for (int p = 0; p < length; p++) {
    if (text[p] == '\n') {
      console_column = 0;
      console_line++;
      write_piece(stream, text + start, static_cast<size_t>(p + 1 - start));
      pause_if_screen_full();
      start = p + 1;
    } else {
      console_column++;
    }
    if (console_column != options.console_width)
      continue;
    console_column = 0;
    console_line++;
    if (p >= FORMAT_BUFFER_SIZE - 2) {
      write_piece(stream, text + start, static_cast<size_t>(length - start));
      pause_if_screen_full();
      return;
    }
    // The buffer always has room for the inserted break and its terminator.
    char after = text[p + 1];
    char after_next = text[p + 2];
    text[p + 1] = '\n';
    text[p + 2] = '\0';
    write_piece(stream, text + start, static_cast<size_t>(p + 2 - start));
    pause_if_screen_full();
    text[p + 1] = after;
    text[p + 2] = after_next;
    if (after == '\n' && p + 2 == length) {
      // The text's own closing line break falls on the wrap: it is the one just written.
      start = p + 2;
      break;
    }
    start = p + 1;
  }
  if (start < length)
    write_piece(stream, text + start, static_cast<size_t>(length - start));
}

void console_vprint(int selector, const char *format, va_list args) {
  FILE *stream = selector == 1 ? stdout : stderr;
  int length = vsnprintf(format_buffer, sizeof(format_buffer), format, args);
  if (length < 0)
    return;
  if (length > FORMAT_BUFFER_SIZE - 1)
    length = FORMAT_BUFFER_SIZE - 1;
  if (!options.console_pause) {
    write_piece(stream, format_buffer, static_cast<size_t>(length));
    return;
  }
  write_paged(stream, format_buffer, length);
}

// Indexed by error_type; NONE and unknown types print no prefix.
const char *const error_prefixes[] = {
    nullptr,           "LOGIC_ERROR:", "DIRECTIVE_ERROR:", "INPUT_NUMBER:", "INCLUDE_FILE:", "INCBIN_FILE:",
    "UNFOLD_ALIASES:", "INPUT_ERROR:", "STACK_CALCULATE:", "WARNING:",      "ERROR:",        "FAIL:",
};

}  // namespace

void console_print(int selector, const char *format, ...) {
  va_list args;
  va_start(args, format);
  console_vprint(selector, format, args);
  va_end(args);
}

void report_error(error_type type, const char *format, ...) {
  if (reports_muted > 0)
    return;
  int index = static_cast<int>(type);
  if (index > 0 && index < static_cast<int>(sizeof(error_prefixes) / sizeof(error_prefixes[0])))
    console_print(0, "%s ", error_prefixes[index]);
  va_list args;
  va_start(args, format);
  console_vprint(0, format, args);
  va_end(args);
  if (options.continue_after_errors)
    print_call_trace();
  else
    error_trace_pending = 1;
  fflush(stderr);
}

void print_call_trace() {
  if (active_files.empty())
    return;
  const active_file &current = active_files.back();
  console_print(0, "  at %s:%d", get_file_name(current.file_id), current.line);
  const char *macro = active_macro_name();
  if (macro != nullptr)
    console_print(0, ":%s()\n", macro);
  else
    console_print(0, "\n");
  for (auto entry = call_stack.rbegin(); entry != call_stack.rend(); ++entry) {
    console_print(0, "  <- %s:%d", entry->file_name.c_str(), entry->line);
    if (!entry->macro_name.empty())
      console_print(0, ":%s()\n", entry->macro_name.c_str());
    else
      console_print(0, "\n");
  }
}
