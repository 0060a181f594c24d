// The one-pass normaliser that turns a file's raw bytes into the compact text
// the token reader expects: no comments, single blanks, no trailing blanks,
// "(" for "[" and no blanks inside expressions after "(", "+", "-" and ",".
// Every byte written stands for at least one byte read, so the output is
// never longer than the input.
#include <cstring>

#include "driver.h"
#include "source.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters the main switch copies without a case of their own; a run of
// them after the first is copied in one tight loop.
struct plain_table {
  bool plain[256];
  constexpr plain_table() : plain() {
    for (int c = 0; c < 256; c++)
      plain[c] = true;
    for (char c : {'\r', '\n', ' ', '\t', '"', '\'', '(', '[', ')', ']', '*', ';', '/', '+', '-', ',', ':'})
      plain[static_cast<unsigned char>(c)] = false;
  }
};
constexpr plain_table plain_characters;

bool is_plain(char c) { return plain_characters.plain[static_cast<unsigned char>(c)]; }

// A run of plain characters or of blanks cannot go past a character that is
// neither; before the last such character of the input the run loops need
// no test of the input's end.
const char *last_run_stop(const char *raw_start, const char *raw_end) {
  for (const char *at = raw_end; at > raw_start; at--)
    if (!is_plain(at[-1]) && !is_blank(at[-1]))
      return at - 1;
  return raw_start;
}

}  // namespace

int normalize_source(const char *raw_start, const char *raw_end, char *destination, int32_t *length,
                     const char *file_name) {
  const char *in = raw_start;
  char *out = destination;
  const char *run_stop = last_run_stop(raw_start, raw_end);
  // false at the start of a line and right after ":", true once anything
  // else, a blank included, has been written since
  bool has_content = false;
  // 0 line start, 1 first word, 2 blank after it, 3 second word
  int word_count_state = 0;

  auto drop_trailing_blanks = [&]() {
    while (out > destination && out[-1] == ' ')
      out--;
  };
  auto skip_to_line_end = [&]() {
    while (in < raw_end && *in != '\n')
      in++;
  };

  while (in < raw_end) {
    char c = *in;
    switch (c) {
      case '\r':
        in++;
        break;

      case '\n':
        drop_trailing_blanks();
        *out++ = '\n';
        in++;
        has_content = false;
        word_count_state = 0;
        break;

      case ' ':
      case '\t': {
        if (in < run_stop) {
          // indentation is mostly eight spaces at once
          static constexpr uint64_t EIGHT_SPACES = 0x2020202020202020ULL;
          uint64_t eight = 0;
          if (raw_end - in >= 8 && (std::memcpy(&eight, in, sizeof(eight)), eight == EIGHT_SPACES))
            in += 8;
          while (is_blank(*in))
            in++;
        } else {
          while (in < raw_end && is_blank(*in))
            in++;
        }
        char next = in < raw_end ? *in : '\0';
        if (!has_content && (next == '+' || next == '-')) {
          // an indented anonymous label starts at the line's first column
          while (in < raw_end && (*in == '+' || *in == '-'))
            *out++ = *in++;
        } else if (!has_content && next == '_') {
          while (in < raw_end && *in == '_')
            *out++ = *in++;
        } else {
          *out++ = ' ';
        }
        has_content = true;
        if (word_count_state == 1)
          word_count_state = 2;
        break;
      }

      case '"':
        // Copied verbatim; an unterminated string is left for the reader to report.
        *out++ = *in++;
        while (in < raw_end && *in != '"' && *in != '\n' && *in != '\r') {
          if (*in == '\\' && in + 1 < raw_end && (in[1] == '\\' || in[1] == '"'))
            *out++ = *in++;
          *out++ = *in++;
        }
        if (in < raw_end && *in == '"')
          *out++ = *in++;
        has_content = true;
        break;

      case '\'':
        // A character constant keeps a ";" or "*" inside it. A line break
        // cannot be its middle character: the line would be lost to the counters.
        if (raw_end - in >= 3 && in[2] == '\'' && in[1] != '\n' && in[1] != '\r') {
          *out++ = *in++;
          *out++ = *in++;
          *out++ = *in++;
        } else {
          *out++ = *in++;
        }
        has_content = true;
        break;

      case '(':
      case '[':
        *out++ = '(';
        in++;
        while (in < raw_end && is_blank(*in))
          in++;
        has_content = true;
        break;

      case ')':
      case ']':
        if (has_content && out > destination && out[-1] == ' ')
          out--;
        *out++ = ')';
        in++;
        has_content = true;
        break;

      case '*':
        if (has_content) {
          *out++ = '*';
          in++;
        } else {
          skip_to_line_end();
        }
        break;

      case ';':
        skip_to_line_end();
        drop_trailing_blanks();
        break;

      case '/':
        if (in + 1 < raw_end && in[1] == '/') {
          skip_to_line_end();
          drop_trailing_blanks();
        } else if (in + 1 < raw_end && in[1] == '*') {
          drop_trailing_blanks();
          // The opening "*" may also close the comment: "/*/" is complete.
          const char *scan = in + 1;
          while (scan + 1 < raw_end && !(scan[0] == '*' && scan[1] == '/')) {
            if (*scan == '\n')
              *out++ = '\n';
            scan++;
          }
          if (scan + 1 >= raw_end) {
            report_error(error_type::INCLUDE_FILE, "Comment wasn't terminated properly in file \"%s\".\n", file_name);
            *length = static_cast<int32_t>(out - destination);
            return FAILED;
          }
          in = scan + 2;
          has_content = true;
        } else {
          *out++ = *in++;
          has_content = true;
          if (word_count_state == 0 || word_count_state == 2)
            word_count_state++;
        }
        break;

      case '+':
      case '-':
      case ',':
        if (has_content) {
          if ((c == ',' || word_count_state == 3) && out - destination >= 2 && out[-1] == ' ' && out[-2] == ' ')
            out--;
          *out++ = *in++;
          while (in < raw_end && is_blank(*in))
            in++;
        } else if (c == ',') {
          // no run of signs starts here, so the "," is written as any other character
          *out++ = *in++;
          has_content = true;
          if (word_count_state == 0 || word_count_state == 2)
            word_count_state++;
        } else {
          while (in < raw_end && (*in == '+' || *in == '-'))
            *out++ = *in++;
          has_content = true;
        }
        break;

      case ':':
        *out++ = *in++;
        has_content = false;
        break;

      default:
        *out++ = *in++;
        has_content = true;
        if (word_count_state == 0 || word_count_state == 2)
          word_count_state++;
        // The rest of the word changes no state.
        if (in < run_stop) {
          while (is_plain(*in))
            *out++ = *in++;
        } else {
          while (in < raw_end && is_plain(*in))
            *out++ = *in++;
        }
        break;
    }
  }

  // a last line without a line break loses its trailing blanks too
  drop_trailing_blanks();
  *length = static_cast<int32_t>(out - destination);
  return SUCCEEDED;
}
