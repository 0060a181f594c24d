// Writing the internal data stream. Phase 1 appends commands here for every
// token that occupies address space, so the writers avoid formatted output.
#include <cstring>

#include "backend.h"

std::string data_stream;  // written by phase 1 only; the later phases read it

void stream_put(const char *text) { data_stream.append(text); }

void stream_put_char(char c) { data_stream.push_back(c); }

void stream_put_int(int32_t value) {
  char digits[12];
  int used = 0;
  // Work in unsigned arithmetic so that INT32_MIN needs no special case.
  uint32_t magnitude = value < 0 ? 0U - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    digits[used++] = static_cast<char>('0' + magnitude % 10U);
    magnitude /= 10U;
  } while (magnitude != 0);
  if (value < 0)
    data_stream.push_back('-');
  while (used > 0) data_stream.push_back(digits[--used]);
}

void stream_command(char letter, int32_t value) {
  data_stream.push_back(letter);
  stream_put_int(value);
  data_stream.push_back(' ');
}

void stream_command_text(char letter, const char *text) {
  data_stream.push_back(letter);
  data_stream.append(text);
  data_stream.push_back(' ');
}

void stream_command_bare(char letter) {
  data_stream.push_back(letter);
  data_stream.push_back(' ');
}

void stream_command2(char letter, int32_t first, int32_t second) {
  data_stream.push_back(letter);
  stream_put_int(first);
  data_stream.push_back(' ');
  stream_put_int(second);
  data_stream.push_back(' ');
}

void stream_command4(char letter, int32_t first, int32_t second, int32_t third, int32_t fourth) {
  stream_command2(letter, first, second);
  stream_put_int(third);
  data_stream.push_back(' ');
  stream_put_int(fourth);
  data_stream.push_back(' ');
}

void stream_command_int_text(char letter, int32_t value, const char *text) {
  data_stream.push_back(letter);
  stream_put_int(value);
  data_stream.push_back(' ');
  data_stream.append(text);
  data_stream.push_back(' ');
}

void stream_command_text_pair(char letter, const char *prefix, const char *name) {
  data_stream.push_back(letter);
  data_stream.append(prefix);
  data_stream.append(name);
  data_stream.push_back(' ');
}
