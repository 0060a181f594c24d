#include <gtest/gtest.h>

#include <string>

#include "bincheck.h"

namespace {

std::string extracted(std::string text) {
  size_t length = extract_comments(text.data(), text.size());
  return text.substr(0, length);
}

}  // namespace

TEST(ExtractComments, TakesTheTextAfterEachMarkerJoinedByNewlines) {
  const struct {
    const char *source;
    const char *tests;
  } cases[] = {
      {"; @BC a.bin\nmov r0\n// @BC t1 -y x\ncode /* @BC t2\n -n y */ rest", " a.bin\n t1 -y x\n t2\n -n y "},
      {"no markers here; // /* */", ""},
      {";@BC x\n;  @BC x\n/ @BC x\n/*@BC x */\n//@BC x", ""},
      {"; @BCglued", "glued"},
      {"; @BC last line without newline", " last line without newline"},
      // A block comment without its end takes the rest, markers and all.
      {"/* @BC a ; @BC b\n// @BC c", " a ; @BC b\n// @BC c"},
      // The first marker wins; markers inside its text are text.
      {"// @BC x /* @BC y */ z\n; @BC w", " x /* @BC y */ z\n w"},
      {"/* @BC a */; @BC b\n", " a \n b"},
      // The "*/" belongs to the block comment and cannot start a new marker.
      {"/* @BC a *// @BC b\n", " a "},
      {"; @BC\n; @BC\n", "\n"},
      {"x; @BC one\r\ny; @BC two", " one\r\n two"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(extracted(c.source), c.tests) << c.source;
}
