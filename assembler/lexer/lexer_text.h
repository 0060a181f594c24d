// Small character helpers shared by the readers of the lexer.
#pragma once

#include <cstdint>

#include "source.h"

// The program text is not NUL-terminated: reading past its end gives NUL,
// which every reader treats as the end of the text.
inline char text_at(int32_t index) {
  // One unsigned comparison covers both ends (source_size is never negative).
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(source_size) ? source_text[index] : '\0';
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

inline bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline int hex_digit_value(char c) {
  if (is_digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

inline char to_upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A backslash that continues the line: the line break after it is skipped.
inline bool is_line_continuation(int32_t index) { return text_at(index) == '\\' && text_at(index + 1) == '\n'; }
