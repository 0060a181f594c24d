// Writing the internal data stream. Phase 1 appends commands here for every
// token that occupies address space, so the writers avoid formatted output:
// each command is put together in a small buffer and appended in one step.
#include <cstring>

#include "backend.h"

std::string data_stream;  // written by phase 1 only; the later phases read it

namespace {

// "00" .. "99", two characters per pair.
struct digit_pairs {
  char text[200];
  constexpr digit_pairs() : text() {
    for (int i = 0; i < 100; i++) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr digit_pairs pairs;

inline int digit_count(uint32_t v) {
  int count = 1;
  while (v >= 10000) {
    v /= 10000;
    count += 4;
  }
  return count + (v >= 10) + (v >= 100) + (v >= 1000);
}

// Writes the decimal text of value at out (at most 11 characters) and
// returns the end: the digits go straight to their places, last pair first.
// Unsigned arithmetic: INT32_MIN needs no special case.
inline char *put_int(char *out, int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0U - magnitude;
  }
  char *const end = out + digit_count(magnitude);
  char *at = end;
  while (magnitude >= 100) {
    const char *pair = &pairs.text[2 * (magnitude % 100)];
    magnitude /= 100;
    at -= 2;
    at[0] = pair[0];
    at[1] = pair[1];
  }
  if (magnitude >= 10) {
    at[-2] = pairs.text[2 * magnitude];
    at[-1] = pairs.text[2 * magnitude + 1];
  } else {
    at[-1] = static_cast<char>('0' + magnitude);
  }
  return end;
}

// Room for a letter and four numbers, each with its blank.
constexpr size_t COMMAND_ROOM = 1 + 4 * 12;

inline void append(const char *start, const char *end) { data_stream.append(start, static_cast<size_t>(end - start)); }

// Names are short as a rule: one append for the command and its name, two
// more for a long name.
constexpr size_t TEXT_ROOM = COMMAND_ROOM + 128;
inline void append_with_text(char *buffer, char *out, const char *text) {
  size_t length = strlen(text);
  if (length + 1 > static_cast<size_t>(buffer + TEXT_ROOM - out)) {
    append(buffer, out);
    data_stream.append(text, length);
    data_stream.push_back(' ');
    return;
  }
  std::memcpy(out, text, length);
  out[length] = ' ';
  append(buffer, out + length + 1);
}

// The last line mark written: a source line's mark follows the one before
// it, so its digits are the old ones plus one.
struct line_mark {
  char text[COMMAND_ROOM];
  size_t size = 0;
  int32_t line = -1;
};
line_mark last_line_mark;

}  // namespace

void stream_line_mark(int32_t line) {
  line_mark &mark = last_line_mark;
  if (mark.line >= 0 && mark.line < INT32_MAX && line == mark.line + 1) {
    // The digits stand between the letter and the blank.
    size_t at = mark.size - 2;
    while (at >= 1 && mark.text[at] == '9') mark.text[at--] = '0';
    if (at >= 1) {
      mark.text[at]++;
    } else {
      std::memmove(mark.text + 2, mark.text + 1, mark.size - 1);
      mark.text[1] = '1';
      mark.size++;
    }
  } else {
    mark.text[0] = static_cast<char>(stream_op::LINE);
    char *end = put_int(mark.text + 1, line);
    *end++ = ' ';
    mark.size = static_cast<size_t>(end - mark.text);
  }
  mark.line = line;
  data_stream.append(mark.text, mark.size);
}

void release_data_stream() {
  std::string().swap(data_stream);
  last_line_mark = line_mark();
}

void stream_command(stream_op op, int32_t value) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  out = put_int(out, value);
  *out++ = ' ';
  append(buffer, out);
}

void stream_command_text(stream_op op, const char *text) {
  char buffer[TEXT_ROOM];
  buffer[0] = static_cast<char>(op);
  append_with_text(buffer, buffer + 1, text);
}

void stream_command_bare(stream_op op) {
  const char buffer[2] = {static_cast<char>(op), ' '};
  data_stream.append(buffer, 2);
}

void stream_command2(stream_op op, int32_t first, int32_t second) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  out = put_int(out, first);
  *out++ = ' ';
  out = put_int(out, second);
  *out++ = ' ';
  append(buffer, out);
}

void stream_command_pair(stream_op first_op, int32_t first, stream_op second_op, int32_t second) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(first_op);
  out = put_int(out, first);
  *out++ = ' ';
  *out++ = static_cast<char>(second_op);
  out = put_int(out, second);
  *out++ = ' ';
  append(buffer, out);
}

void stream_command4(stream_op op, int32_t first, int32_t second, int32_t third, int32_t fourth) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  for (int32_t value : {first, second, third, fourth}) {
    out = put_int(out, value);
    *out++ = ' ';
  }
  append(buffer, out);
}

void stream_command_int_text(stream_op op, int32_t value, const char *text) {
  char buffer[TEXT_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  out = put_int(out, value);
  *out++ = ' ';
  append_with_text(buffer, out, text);
}

void stream_command_text_pair(stream_op op, const char *prefix, const char *name) {
  data_stream.push_back(static_cast<char>(op));
  data_stream.append(prefix);
  data_stream.append(name);
  data_stream.push_back(' ');
}

void stream_bits(int32_t width, bits_op kind, int32_t value) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(stream_op::BITS);
  out = put_int(out, width);
  *out++ = ' ';
  *out++ = static_cast<char>(kind);
  out = put_int(out, value);
  *out++ = ' ';
  append(buffer, out);
}

void stream_bits_label(int32_t width, const char *name) {
  char buffer[TEXT_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(stream_op::BITS);
  out = put_int(out, width);
  *out++ = ' ';
  *out++ = static_cast<char>(bits_op::LABEL);
  append_with_text(buffer, out, name);
}
