// Writing the internal data stream. Phase 1 appends commands here for every
// token that occupies address space; each command is put together in a small
// buffer (its op byte and its fields in the binary form of stream_format.h)
// and appended in one step.
#include <cstring>

#include "backend.h"
#include "stream_format.h"

std::string data_stream;  // written by phase 1 only; the later phases read it

namespace {

// Room for an op and four numbers.
constexpr size_t COMMAND_ROOM = 1 + 4 * STREAM_NUMBER_ROOM;

// Most commands (and pairs of them) are two to six bytes: a copy of a known
// length is a move or two in place, where one of any length is a call.
[[gnu::always_inline]] inline void append(const char *start, const char *end) {
  switch (end - start) {
    case 2:
      data_stream.append(start, 2);
      return;
    case 3:
      data_stream.append(start, 3);
      return;
    case 4:
      data_stream.append(start, 4);
      return;
    case 5:
      data_stream.append(start, 5);
      return;
    case 6:
      data_stream.append(start, 6);
      return;
    default:
      data_stream.append(start, static_cast<size_t>(end - start));
  }
}

// Names are short as a rule: one append for the command and its name, two
// more for a long name.
constexpr size_t TEXT_ROOM = COMMAND_ROOM + STREAM_NUMBER_ROOM + 128;
inline void append_with_name(char *buffer, char *out, const char *name, size_t length) {
  out = put_stream_number(out, static_cast<int32_t>(length));
  if (length + 1 > static_cast<size_t>(buffer + TEXT_ROOM - out)) {
    append(buffer, out);
    data_stream.append(name, length);
    data_stream.push_back(0);
    return;
  }
  std::memcpy(out, name, length);
  out[length] = 0;
  append(buffer, out + length + 1);
}

}  // namespace

void stream_line_mark(int32_t line) { stream_command(stream_op::LINE, line); }

void release_data_stream() { std::string().swap(data_stream); }

void stream_command(stream_op op, int32_t value) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  // Line marks and most values take one or two bytes.
  const uint32_t z = (static_cast<uint32_t>(value) << 1) ^ (0U - (static_cast<uint32_t>(value) >> 31));
  if (z < 0x80) {
    buffer[1] = static_cast<char>(z);
    data_stream.append(buffer, 2);
    return;
  }
  if (z < 0x4000) {
    buffer[1] = static_cast<char>(z | 0x80);
    buffer[2] = static_cast<char>(z >> 7);
    data_stream.append(buffer, 3);
    return;
  }
  out = put_stream_number(out, value);
  append(buffer, out);
}

void stream_command_text(stream_op op, const char *text) {
  char buffer[TEXT_ROOM];
  buffer[0] = static_cast<char>(op);
  append_with_name(buffer, buffer + 1, text, strlen(text));
}

void stream_command_bare(stream_op op) { data_stream.push_back(static_cast<char>(op)); }

void stream_command2(stream_op op, int32_t first, int32_t second) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  out = put_stream_number(out, first);
  out = put_stream_number(out, second);
  append(buffer, out);
}

void stream_command_pair(stream_op first_op, int32_t first, stream_op second_op, int32_t second) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(first_op);
  out = put_stream_number(out, first);
  *out++ = static_cast<char>(second_op);
  out = put_stream_number(out, second);
  append(buffer, out);
}

void stream_command4(stream_op op, int32_t first, int32_t second, int32_t third, int32_t fourth) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  for (int32_t value : {first, second, third, fourth})
    out = put_stream_number(out, value);
  append(buffer, out);
}

void stream_command_int_text(stream_op op, int32_t value, const char *text) {
  char buffer[TEXT_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  out = put_stream_number(out, value);
  append_with_name(buffer, out, text, strlen(text));
}

void stream_command_text_pair(stream_op op, const char *prefix, const char *name) {
  const size_t prefix_length = strlen(prefix);
  const size_t name_length = strlen(name);
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(op);
  out = put_stream_number(out, static_cast<int32_t>(prefix_length + name_length));
  append(buffer, out);
  data_stream.append(prefix, prefix_length);
  data_stream.append(name, name_length);
  data_stream.push_back(0);
}

void stream_bits(int32_t width, bits_op kind, int32_t value) {
  char buffer[COMMAND_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(stream_op::BITS);
  out = put_stream_number(out, width);
  *out++ = static_cast<char>(kind);
  out = put_stream_number(out, value);
  append(buffer, out);
}

void stream_bits_label(int32_t width, const char *name) {
  char buffer[TEXT_ROOM];
  char *out = buffer;
  *out++ = static_cast<char>(stream_op::BITS);
  out = put_stream_number(out, width);
  *out++ = static_cast<char>(bits_op::LABEL);
  append_with_name(buffer, out, name, strlen(name));
}
