// Byte and address notations of the tests text.
#include "bincheck.h"

namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return 99;
}

// All of digits (at least one) in base; values past limit stop counting, so
// long digit strings cannot wrap around into range.
int convert_digits(std::string_view digits, int base, long long limit, long long *value) {
  if (digits.empty())
    return FAILED;
  long long total = 0;
  for (char c : digits) {
    int d = digit_value(c);
    if (d >= base)
      return FAILED;
    total = total * base + d;
    if (total > limit)
      return FAILED;
  }
  *value = total;
  return SUCCEEDED;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// Order matters: one character first, then "$", then "0b" before the two hex
// digits (so "0b" alone is invalid while "0B" and "0d" are hex), then "0x" and "0d".
int parse_byte(std::string_view token, unsigned char *value) {
  long long v = 0;
  int result = FAILED;
  if (token.size() == 1) {
    v = static_cast<unsigned char>(token[0]);
    result = SUCCEEDED;
  } else if (starts_with(token, "$")) {
    result = convert_digits(token.substr(1), 16, 255, &v);
  } else if (starts_with(token, "0b")) {
    result = convert_digits(token.substr(2), 2, 255, &v);
  } else if (token.size() == 2 && digit_value(token[0]) < 16 && digit_value(token[1]) < 16) {
    result = convert_digits(token, 16, 255, &v);
  } else if (starts_with(token, "0x")) {
    result = convert_digits(token.substr(2), 16, 255, &v);
  } else if (starts_with(token, "0d")) {
    result = convert_digits(token.substr(2), 10, 255, &v);
  }
  if (result == SUCCEEDED)
    *value = static_cast<unsigned char>(v);
  return result;
}

// A prefix decides the base and its digits must fill the rest. Otherwise a
// decimal digit starts the number; hexadecimal letters or a final h/H make it
// hexadecimal.
int parse_address(std::string_view token, long long *value) {
  const long long limit = 0x7fffffff;
  if (starts_with(token, "$"))
    return convert_digits(token.substr(1), 16, limit, value);
  if (starts_with(token, "0x"))
    return convert_digits(token.substr(2), 16, limit, value);
  if (starts_with(token, "0b"))
    return convert_digits(token.substr(2), 2, limit, value);
  if (starts_with(token, "0d"))
    return convert_digits(token.substr(2), 10, limit, value);
  if (token.empty() || digit_value(token[0]) >= 10)
    return FAILED;
  std::string_view digits = token;
  bool hex = false;
  if (digits.back() == 'h' || digits.back() == 'H') {
    digits.remove_suffix(1);
    hex = true;
  }
  for (char c : digits)
    if (digit_value(c) >= 10)
      hex = true;
  return convert_digits(digits, hex ? 16 : 10, limit, value);
}
