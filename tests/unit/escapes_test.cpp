// Backslash escapes of quoted strings.
#include <gtest/gtest.h>

#include <string>

#include "lexer.h"

namespace {

struct escape_case {
  std::string text;
  // Holds the expected bytes in the first test and the expected standard error text in the second.
  std::string result;
};

TEST(ProcessEscapes, EachEscapeGivesItsByte) {
  // "\\<" sets the top bit of the byte after it and "\\>" that of the byte before it, so 'A'
  // (0x41) gives 0xC1 and 'a' between both still gives 0xE1.
  const escape_case cases[] = {
      {"a\\\\b", "a\\b"},
      {"\\\"", "\""},
      {"\\0x", std::string("\0x", 2)},
      {"\\n\\r\\t", "\n\r\t"},
      {"\\x41\\xfF", "A\xFF"},
      {"\\<A", "\xC1"},
      {"B\\>", "\xC2"},
      {"\\<a\\>", "\xE1"},
      {"\\q\\1", "\\q\\1"},
      {"end\\", "end\\"},
      {"", ""},
  };
  for (const escape_case &c : cases) {
    SCOPED_TRACE(c.text);
    // The escapes are decoded in place and length is updated, so each case works on its own copy.
    std::string buffer = c.text;
    int32_t length = static_cast<int32_t>(buffer.size());
    ASSERT_EQ(process_escapes(buffer.data(), &length), SUCCEEDED);
    EXPECT_EQ(std::string(buffer.data(), length), c.result);
    // A shortened text must be terminated again at its new length, not only at the old one.
    EXPECT_EQ(buffer[length], '\0');
  }
}

TEST(ProcessEscapes, MalformedEscapesAreInputErrors) {
  const escape_case cases[] = {
      {"\\x4", "INPUT_ERROR: '\\x' needs hexadecimal byte (00-FF) data.\n"},
      {"\\xz0", "INPUT_ERROR: '\\x' needs hexadecimal byte (00-FF) data.\n"},
      {"ab\\<", "INPUT_ERROR: '\\<' needs character data.\n"},
      {"\\>a", "INPUT_ERROR: '\\>' needs character data (previous byte).\n"},
  };
  for (const escape_case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string buffer = c.text;
    int32_t length = static_cast<int32_t>(buffer.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(process_escapes(buffer.data(), &length), FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.result);
  }
}

}  // namespace
