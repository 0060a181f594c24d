// Placeholder printers until the diagnostics are built: plain output with
// the typed prefixes, no paging and no call trace.
#include <cstdarg>
#include <cstdio>

#include "driver.h"

int error_trace_pending = 0;

void console_print(int selector, const char *format, ...) {
  FILE *stream = selector == 1 ? stdout : stderr;
  va_list args;
  va_start(args, format);
  vfprintf(stream, format, args);
  va_end(args);
  fflush(stream);
}

void report_error(error_type type, const char *format, ...) {
  static const char *const prefixes[] = {"",          "LOGIC_ERROR: ",   "DIRECTIVE_ERROR: ", "INPUT_NUMBER: ",
                                         "INCLUDE_FILE: ", "INCBIN_FILE: ", "UNFOLD_ALIASES: ", "INPUT_ERROR: ",
                                         "STACK_CALCULATE: ", "WARNING: ", "ERROR: ", "FAIL: "};
  int index = static_cast<int>(type);
  fputs(index >= 0 && index <= 11 ? prefixes[index] : "", stderr);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fflush(stderr);
}

void print_call_trace() {}
