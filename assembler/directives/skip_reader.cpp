// The reader of text that is skipped unread: false conditional branches and
// .ENDASM regions. It splits the text where the token reader would, but it
// copies nothing, expands and substitutes nothing and looks no token up; it
// only finds the next token that begins with a dot. Every step moves on by
// at least one character, so a skip always ends at the end of the text.
#include "directives.h"
#include "driver.h"
#include "source.h"

namespace {

// The text is not NUL-terminated: past its end the reader sees NUL.
inline char char_at(int32_t index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(source_size) ? source_text[index] : '\0';
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline bool is_comparison_character(char c) { return c == '!' || c == '<' || c == '=' || c == '>'; }

// Past a quoted string that starts at index; -1 (after the token reader's
// message) when a line break or the end of the text comes first.
int32_t skip_quoted(int32_t index) {
  for (index++;;) {
    const char c = char_at(index);
    if (c == '\n' || c == '\0') {
      source_cursor = index;
      report_error(error_type::NONE, "GET_NEXT_TOKEN: String wasn't terminated properly.\n");
      return -1;
    }
    if (c == '"')
      return index + 1;
    const char next = char_at(index + 1);
    index += c == '\\' && (next == '"' || next == '\\') ? 2 : 1;
  }
}

// Past a token that starts with none of the special characters: up to a
// line break, and outside braces up to a comma, a blank, a "(" after the
// first character or a "}" that closes nothing. A token that would be empty
// (a lone "}" or a NUL inside the text) is one character long here.
int32_t skip_plain(int32_t index) {
  const int32_t start = index;
  int depth = 0;
  for (;;) {
    const char c = char_at(index);
    if (c == '\n' || c == '\0')
      break;
    if (depth == 0 && (c == ',' || is_blank(c) || (c == '(' && index > start)))
      break;
    if (c == '{') {
      depth++;
    } else if (c == '}') {
      if (depth == 0)
        break;
      depth--;
    }
    index++;
  }
  return index > start ? index : start + 1;
}

}  // namespace

int next_skipped_dot_token(int32_t *start, int32_t *length) {
  int32_t index = source_cursor;
  for (;;) {
    const char c = char_at(index);
    if (is_blank(c)) {
      at_line_start = 0;
      index++;
    } else if (c == ',') {
      index++;
    } else if (c == '\n') {
      index++;
      count_line_break();
    } else if (c == '\\' && char_at(index + 1) == '\n') {
      at_line_start = 0;
      index += 2;
      count_line_break();
    } else if (c == '"') {
      index = skip_quoted(index);
      if (index < 0)
        return FAILED;
    } else if (is_comparison_character(c)) {
      while (is_comparison_character(char_at(index)))
        index++;
    } else if (c == '.') {
      *start = index;
      for (index++;; index++) {
        const char d = char_at(index);
        if (d == '\n' || d == '\0' || is_blank(d) || d == '-')
          break;
      }
      *length = index - *start;
      source_cursor = index;
      return SUCCEEDED;
    } else if (c == '\0' && index >= source_size) {
      source_cursor = source_size;
      return SKIP_END_OF_TEXT;
    } else {
      index = skip_plain(index);
    }
  }
}

bool skipped_token_is(int32_t start, int32_t length, const char *upper_name) {
  // Compares the token after its dot with the name, ignoring letter case.
  int32_t i = 0;
  for (; upper_name[i] != '\0'; i++) {
    if (i + 1 >= length)
      return false;
    char c = source_text[start + 1 + i];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    if (c != upper_name[i])
      return false;
  }
  return i + 1 == length;
}
