// Standard error output. Lines are gathered in a fixed buffer and written
// when complete (or when the buffer is full), so a long mismatch line costs
// few writes and never needs more memory than the buffer.
#include <cstdio>
#include <cstring>

#include "bincheck.h"

namespace {

char err_buffer[8192];   // the pending part of the current line
size_t err_pending = 0;  // bytes of err_buffer in use

void err_write(const char *data, size_t size) {
  if (size > 0)
    std::fwrite(data, 1, size, stderr);
}

}  // namespace

void err_text(std::string_view text) {
  if (text.size() > sizeof(err_buffer) - err_pending) {
    err_flush();
    if (text.size() > sizeof(err_buffer)) {
      err_write(text.data(), text.size());
      return;
    }
  }
  std::memcpy(err_buffer + err_pending, text.data(), text.size());
  err_pending += text.size();
}

void err_quoted(std::string_view text) {
  err_text("\"");
  err_text(text);
  err_text("\"");
}

void err_number(long long value) {
  char digits[24];
  size_t at = sizeof(digits);
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0)
    digits[--at] = '-';
  err_text(std::string_view(digits + at, sizeof(digits) - at));
}

void err_hex2(unsigned value) {
  static const char hex[] = "0123456789abcdef";
  char digits[2] = {hex[(value >> 4) & 15], hex[value & 15]};
  err_text(std::string_view(digits, 2));
}

void err_flush() {
  err_write(err_buffer, err_pending);
  err_pending = 0;
  std::fflush(stderr);
}
