// The line replacement inside macro bodies: before a token is read, the
// string arguments named on the rest of its line ("\2") are written into the
// text itself, so that readers that look at the text directly (the
// instruction encoder reads registers there) see what the caller passed.
// After the token the original bytes are put back.
#include <cstring>

#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

constexpr int REPLACEMENT_CAPACITY = 1024;
char s_replacement_memory[REPLACEMENT_CAPACITY];

// One replaced reference: where it stands in the rewritten line and how long
// it is there and in the original.
struct replaced_span {
  int32_t new_start;
  int32_t new_length;
  int32_t old_length;
};
replaced_span spans[REPLACEMENT_CAPACITY / 2];
int32_t span_count = 0;

int32_t line_start = -1;   // -1: no line is replaced
int32_t new_length = 0;    // the rewritten line with its line break
int32_t old_line_end = 0;  // the original line's line break
char saved_bytes[REPLACEMENT_CAPACITY];

inline char text_char(int32_t index) { return index < source_size ? source_text[index] : '\0'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The argument number of "\N" at index (up to 4 digits); the index after it.
int32_t read_number(int32_t index, int32_t *number) {
  *number = 0;
  for (int n = 0; n < 4 && is_digit(text_char(index)); n++, index++)
    *number = *number * 10 + (text_char(index) - '0');
  return index;
}

bool length_follows(int32_t index) {
  static const char suffix[] = ".length";
  for (int i = 0; suffix[i] != '\0'; i++) {
    char c = text_char(index + i);
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i])
      return false;
  }
  return true;
}

// Checks every reference of the line from start and tells whether one is a
// string argument; FAILED after a message.
int scan_line(int32_t start, int32_t argument_count, bool *needed, int32_t *end) {
  *needed = false;
  bool quoted = false;
  int32_t i = start;
  for (; i < source_size && source_text[i] != '\n'; i++) {
    char c = source_text[i];
    if (quoted) {
      if (c == '\\' && (text_char(i + 1) == '"' || text_char(i + 1) == '\\'))
        i++;
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
      continue;
    }
    if (c != '\\' || !is_digit(text_char(i + 1)))
      continue;
    int32_t number = 0;
    int32_t after = read_number(i + 1, &number);
    if (number == 0 || number > argument_count) {
      macro_argument_view view;
      get_macro_argument(0, &view);
      if (number == 0) {
        report_error(error_type::INPUT_NUMBER,
                     "Referencing argument number %d inside macro \"%s\". Macro arguments are counted from 1.\n",
                     number, view.macro_name);
        return FAILED;
      }
      report_error(error_type::INPUT_NUMBER,
                   "Referencing argument number %d inside macro \"%s\". The macro has only %d arguments.\n", number,
                   view.macro_name, view.argument_count);
      return FAILED;
    }
    if (macro_argument_kind(number) == NUMBER_STRING)
      *needed = true;
    i = after - 1;
  }
  *end = i;
  return SUCCEEDED;
}

int append(int32_t *length, const char *text, int32_t count) {
  if (*length + count > REPLACEMENT_CAPACITY) {
    *length += count;
    return FAILED;
  }
  std::memcpy(s_replacement_memory + *length, text, static_cast<size_t>(count));
  *length += count;
  return SUCCEEDED;
}

// Builds the rewritten line from start to end (the line break) in the buffer.
int build_line(int32_t start, int32_t end, int32_t *length) {
  *length = 0;
  span_count = 0;
  bool quoted = false;
  bool overflow = false;
  int32_t i = start;
  while (i < end) {
    char c = source_text[i];
    if (quoted || c != '\\' || !is_digit(text_char(i + 1))) {
      if (quoted && c == '\\' && (text_char(i + 1) == '"' || text_char(i + 1) == '\\')) {
        overflow |= append(length, source_text + i, 2) == FAILED;
        i += 2;
        continue;
      }
      if (c == '"')
        quoted = !quoted;
      overflow |= append(length, &c, 1) == FAILED;
      i++;
      continue;
    }
    int32_t number = 0;
    int32_t after = read_number(i + 1, &number);
    if (macro_argument_kind(number) != NUMBER_STRING) {
      overflow |= append(length, source_text + i, after - i) == FAILED;
      i = after;
      continue;
    }
    macro_argument_view argument;
    get_macro_argument(number, &argument);
    if (span_count >= static_cast<int32_t>(sizeof(spans) / sizeof(spans[0]))) {
      overflow = true;
      break;
    }
    const int32_t span_start = *length;
    const bool quote = length_follows(after);
    if (quote)
      overflow |= append(length, "\"", 1) == FAILED;
    overflow |= append(length, argument.text, argument.text_length) == FAILED;
    if (quote)
      overflow |= append(length, "\"", 1) == FAILED;
    spans[span_count++] = replaced_span{start + span_start, *length - span_start, after - i};
    i = after;
  }
  overflow |= append(length, "\n", 1) == FAILED;
  if (overflow) {
    report_error(error_type::LOGIC_ERROR,
                 "Out of s_replacement_memory buffer size (buffer %d bytes, got %d bytes) in phase_1.c!\n",
                 REPLACEMENT_CAPACITY, *length);
    return FAILED;
  }
  return SUCCEEDED;
}

}  // namespace

int run_macro_replacements() {
  while (source_cursor < source_size && source_text[source_cursor] == '\n') {
    source_cursor++;
    count_line_break();
  }
  int32_t start = source_cursor;
  int32_t first = start;
  while (first < source_size && (source_text[first] == ' ' || source_text[first] == '\t'))
    first++;
  if (first >= source_size || source_text[first] == '.')
    return SUCCEEDED;

  const int32_t argument_count = macro_argument_count();
  if (argument_count < 0)
    return SUCCEEDED;
  bool needed = false;
  int32_t end = start;
  if (scan_line(first, argument_count, &needed, &end) == FAILED)
    return FAILED;
  if (!needed)
    return SUCCEEDED;

  int32_t length = 0;
  if (build_line(start, end, &length) == FAILED)
    return FAILED;
  if (start + length > source_size) {
    report_error(error_type::INPUT_NUMBER,
                 "Expected buffer overrun in _run_macro_replacements()! Please submit a bug report!\n");
    return FAILED;
  }
  std::memcpy(saved_bytes, source_text + start, static_cast<size_t>(length));
  std::memcpy(source_text + start, s_replacement_memory, static_cast<size_t>(length));
  line_start = start;
  new_length = length;
  old_line_end = end;
  return SUCCEEDED;
}

void restore_replaced_line() {
  if (line_start < 0)
    return;
  std::memcpy(source_text + line_start, saved_bytes, static_cast<size_t>(new_length));
  const int32_t new_end = line_start + new_length;  // just after the rewritten line break
  int32_t cursor = source_cursor;
  if (cursor >= new_end) {
    // The reader took the line break: go on after the original one.
    cursor = old_line_end + 1 + (cursor - new_end);
  } else {
    int32_t shift = 0;
    for (int32_t i = 0; i < span_count; i++) {
      const replaced_span &span = spans[i];
      if (cursor >= span.new_start + span.new_length) {
        shift += span.new_length - span.old_length;
      } else if (cursor > span.new_start) {
        // Inside a replaced reference: on after the reference.
        cursor = span.new_start + span.new_length;
        shift += span.new_length - span.old_length;
        break;
      } else {
        break;
      }
    }
    cursor -= shift;
  }
  source_cursor = cursor;
  line_start = -1;
}
