/*
 * Runs two token parsers, one for bytes and one for addresses, through tables of accepted and
 * refused spellings. Each token is parsed into a variable that already holds a marker value, so a
 * loop can check both the result code and that a refused token leaves the output alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "bincheck.h"

namespace {

struct byte_case {
  const char *token;
  int value;  // -1: not a byte
};

struct address_case {
  const char *token;
  long long value;  // -1: not a number
};

}  // namespace

TEST(ParseByte, EveryNotationAndItsLimits) {
  // One character stands for itself ("0" is 0x30), two hex digits for a number ("0d" is 0x0d). The
  // last two tokens would wrap to 0x41 in 64 bits: 18446744073709551681 is 2^64 + 65.
  const byte_case cases[] = {
      {"A", 0x41},
      {"$41", 0x41},
      {"41", 0x41},
      {"0x41", 0x41},
      {"0d65", 0x41},
      {"0b1000001", 0x41},
      {"$", 0x24},
      {"0", 0x30},
      {"ff", 0xff},
      {"FF", 0xff},
      {"0B", 0x0b},
      {"0d", 0x0d},
      {"$0000ff", 0xff},
      {"0x00FF", 0xff},
      {"0d255", 255},
      {"0b11111111", 255},
      {"0d0", 0},
      {"0x0", 0},
      {"$100", -1},
      {"0d256", -1},
      {"0b100000000", -1},
      {"0b", -1},
      {"0x", -1},
      {"0b2", -1},
      {"0X12", -1},
      {"ABC", -1},
      {"G1", -1},
      {"$G", -1},
      {"0dd", -1},
      {"0x1G", -1},
      {"$-1", -1},
      {"$+1", -1},
      {"0d-1", -1},
      {"1g", -1},
      {"$ 1", -1},
      {"$10000000000000000000041", -1},
      {"0d18446744073709551681", -1},
  };
  for (const auto &c : cases) {
    unsigned char value = 0x5a;
    int result = parse_byte(c.token, &value);
    if (c.value < 0) {
      EXPECT_EQ(result, FAILED) << c.token;
      EXPECT_EQ(value, 0x5a) << c.token;
    } else {
      EXPECT_EQ(result, SUCCEEDED) << c.token;
      EXPECT_EQ(value, c.value) << c.token;
    }
  }
}

TEST(ParseAddress, EveryNotationAndItsLimits) {
  // Plain digits are decimal, but a letter A to F makes the token hex: "12" is 12 and "1F" is 31.
  // It must begin with a digit, so "FF" fails. The largest value is 0x7fffffff.
  const address_case cases[] = {
      {"12", 12},
      {"12h", 0x12},
      {"12H", 0x12},
      {"1F", 0x1f},
      {"1f", 0x1f},
      {"0x1F", 0x1f},
      {"$1F", 0x1f},
      {"0b101", 5},
      {"0d99", 99},
      {"0", 0},
      {"0h", 0},
      {"1Fh", 0x1f},
      {"0FFH", 0xff},
      {"1A2", 0x1a2},
      {"0B1", 0xb1},
      {"2147483647", 0x7fffffff},
      {"7fffffffh", 0x7fffffff},
      {"$7fffffff", 0x7fffffff},
      {"0x7FFFFFFF", 0x7fffffff},
      {"0b1111111111111111111111111111111", 0x7fffffff},
      {"2147483648", -1},
      {"80000000h", -1},
      {"$80000000", -1},
      {"0x80000000", -1},
      {"0d2147483648", -1},
      {"99999999999999999999999", -1},
      {"FF", -1},
      {"h", -1},
      {"$", -1},
      {"0x", -1},
      {"0b", -1},
      {"0d", -1},
      {"0b12", -1},
      {"0dh", -1},
      {"12hh", -1},
      {"-1", -1},
      {"+1", -1},
      {"1G", -1},
      {"0X1F", -1},
      {"$1Fh", -1},
      {"1h2", -1},
  };
  for (const auto &c : cases) {
    // The marker differs from the table's -1, so a parser that stored -1 on failure would be
    // caught.
    long long value = -7;
    int result = parse_address(c.token, &value);
    if (c.value < 0) {
      EXPECT_EQ(result, FAILED) << c.token;
      EXPECT_EQ(value, -7) << c.token;
    } else {
      EXPECT_EQ(result, SUCCEEDED) << c.token;
      EXPECT_EQ(value, c.value) << c.token;
    }
  }
}
