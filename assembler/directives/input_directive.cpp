// .INPUT: a definition read from one line of standard input.
#include <cstdio>
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"

namespace {

// At most this many characters of a line are kept; the rest of a longer
// line is read and dropped, so that the next .INPUT starts at a new line.
constexpr int INPUT_LINE_LIMIT = 253;

// false at the end of input, before any character of a line.
bool read_input_line(char *line, int32_t *length) {
  int32_t kept = 0;
  bool any = false;
  for (int c = getchar(); c != EOF; c = getchar()) {
    any = true;
    if (c == '\n')
      break;
    if (kept < INPUT_LINE_LIMIT)
      line[kept++] = static_cast<char>(c);
  }
  line[kept] = '\0';
  // The text ends at the first carriage return as well.
  const char *cr = static_cast<const char *>(std::memchr(line, '\r', static_cast<size_t>(kept)));
  *length = cr != nullptr ? static_cast<int32_t>(cr - line) : kept;
  line[*length] = '\0';
  return any;
}

int digit_in_base(char c, int base) {
  int digit = -1;
  if (c >= '0' && c <= '9')
    digit = c - '0';
  else if (c >= 'a' && c <= 'f')
    digit = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    digit = c - 'A' + 10;
  return digit < base ? digit : -1;
}

// "%101", "$1f", "31": a number that fills the whole text. The digits make
// a 32-bit pattern, read as a signed value, as operands in the source do.
bool parse_whole_number(const char *text, int32_t length, int32_t *value) {
  int base = 10;
  int32_t at = 0;
  if (length > 0 && text[0] == '%') {
    base = 2;
    at = 1;
  } else if (length > 0 && text[0] == '$') {
    base = 16;
    at = 1;
  }
  if (at >= length)
    return false;
  uint32_t bits = 0;
  for (; at < length; at++) {
    const int digit = digit_in_base(text[at], base);
    if (digit < 0)
      return false;
    bits = bits * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  *value = static_cast<int32_t>(bits);
  return true;
}

}  // namespace

int directive_input(int) {
  // The name stands on this line: the next line's first word is no name.
  // It is read as the other definition directives read theirs: a token
  // would be the text of a string definition of that name, not the name.
  bool named = false;
  if (!at_end_of_line()) {
    if (get_next_plain_string() == FAILED)
      return FAILED;
    named = label_text[0] != '\0';
  }
  if (!named) {
    report_error(error_type::DIRECTIVE_ERROR, ".INPUT needs a definition name.\n");
    return FAILED;
  }
  char name[MAX_NAME_LENGTH + 1];
  const size_t name_length = strnlen(label_text, MAX_NAME_LENGTH);
  std::memcpy(name, label_text, name_length);
  name[name_length] = '\0';
  // A built-in is refused before anything is read.
  if (refuse_reserved_definition_name(name))
    return FAILED;

  char line[INPUT_LINE_LIMIT + 1];
  int32_t length = 0;
  if (!read_input_line(line, &length)) {
    report_error(error_type::DIRECTIVE_ERROR, ".INPUT needs some data.\n");
    return FAILED;
  }
  int32_t start = 0;
  while (start < length && (line[start] == ' ' || line[start] == '\t'))
    start++;
  if (start == length) {
    report_error(error_type::DIRECTIVE_ERROR, "No .INPUT?\n");
    return FAILED;
  }
  int32_t value = 0;
  if (parse_whole_number(line + start, length - start, &value))
    return redefine_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, value);
  return redefine_definition(name, line + start, DEFINITION_KIND_STRING, length - start, 0);
}
