// Backslash escapes of quoted strings, resolved in place.
#include "driver.h"
#include "lexer.h"
#include "lexer_text.h"

// Walks the text with a read index and a write index, and since no escape yields more bytes than
// it takes up, the writing never overtakes the reading. The result may contain zero bytes (from
// "\0" or "\x00"), so callers must go by *length, not by strlen. The buffer needs one byte beyond
// *length for the terminator. On failure the text is already partly rewritten while *length keeps
// its old value.
int process_escapes(char *text, int32_t *length) {
  int32_t in = 0;
  int32_t out = 0;
  int32_t end = *length;
  while (in < end) {
    char c = text[in];
    if (c != '\\' || in + 1 >= end) {
      text[out++] = c;
      in++;
      continue;
    }
    char e = text[in + 1];
    switch (e) {
      case '\\':
      case '"':
        text[out++] = e;
        in += 2;
        break;
      case '0':
        text[out++] = '\0';
        in += 2;
        break;
      case 'n':
        text[out++] = '\n';
        in += 2;
        break;
      case 'r':
        text[out++] = '\r';
        in += 2;
        break;
      case 't':
        text[out++] = '\t';
        in += 2;
        break;
      case 'x':
        if (in + 3 >= end || !is_hex_digit(text[in + 2]) || !is_hex_digit(text[in + 3])) {
          report_error(error_type::INPUT_ERROR, "'\\x' needs hexadecimal byte (00-FF) data.\n");
          return FAILED;
        }
        text[out++] = static_cast<char>(hex_digit_value(text[in + 2]) * 16 + hex_digit_value(text[in + 3]));
        in += 4;
        break;
      case '<':
        if (in + 2 >= end) {
          report_error(error_type::INPUT_ERROR, "'\\<' needs character data.\n");
          return FAILED;
        }
        text[out++] = static_cast<char>(text[in + 2] | 0x80);
        in += 3;
        break;
      case '>':
        if (out == 0) {
          report_error(error_type::INPUT_ERROR, "'\\>' needs character data (previous byte).\n");
          return FAILED;
        }
        text[out - 1] = static_cast<char>(text[out - 1] | 0x80);
        in += 2;
        break;
      default:
        // An unknown escape keeps its backslash, and the next round copies the character after it:
        // "\q" stays two characters.
        text[out++] = c;
        in++;
        break;
    }
  }
  text[out] = '\0';
  *length = out;
  return SUCCEEDED;
}
