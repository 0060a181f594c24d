/*
 * Runs normalize_source over small texts and compares the text, its length and the result code
 * with what is expected. Each test goes through normalize(), which supplies the destination
 * buffer, checks that the reported length lies between 0 and the input size, and returns result
 * and text together. A table fixes the rules one by one, a second test covers block comments that
 * are not closed, and a third feeds random texts and checks line breaks and carriage returns
 * instead of exact output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "source.h"

namespace {

struct normalized {
  int result;
  std::string text;
};

// The destination is exactly as long as the input, so a write past it is
// caught by the sanitizer build.
normalized normalize(const std::string &raw) {
  std::vector<char> destination(raw.size());
  // Starts at -1 so that a call which never stores a length fails the check below. The check also
  // runs on failing inputs, so the length must be set even when the call returns FAILED.
  int32_t length = -1;
  int result = normalize_source(raw.data(), raw.data() + raw.size(), destination.data(), &length, "t.s");
  EXPECT_GE(length, 0);
  EXPECT_LE(static_cast<size_t>(length), raw.size());
  // A negative length has already failed the check above; std::max keeps it from turning into a
  // huge size_t here.
  return {result, std::string(destination.data(), static_cast<size_t>(std::max(length, 0)))};
}

struct normalizer_case {
  const char *what;
  std::string raw;
  std::string expected;
};

// Worked example: in "x = ( 1 + 2 ) * 3 ; c" the blanks after ( and + and before ) go, those
// before + and around * stay, and the comment goes with the blank before it, which leaves "x = (1
// +2) * 3".
const normalizer_case cases[] = {
    {"empty input", "", ""},
    {"only blanks", " \t  ", ""},
    {"blank runs and a ; comment", "a  b\t c ; note", "a b c"},
    {"tabs between words", "a\t\tb", "a b"},
    {"trailing blanks before a line break", "a   \nb", "a\nb"},
    {"trailing blanks at the end of the file", "nop   ", "nop"},
    {"carriage returns dropped", "a\r\nb\r\n", "a\nb\n"},
    {"empty lines kept", "\n\n\n", "\n\n\n"},
    {"indented line keeps one blank", "   nop", " nop"},
    {"anonymous label after a label", "LD:   -", "LD:-"},
    {"indented anonymous label", "  +", "+"},
    {"indented run of signs", "\t+-+ nop", "+-+ nop"},
    {"indented underscore label", "  __x:", "__x:"},
    {"underscore after content keeps its blank", "a _b", "a _b"},
    {"expression blanks", "x = ( 1 + 2 ) * 3 ; c", "x = (1 +2) * 3"},
    {"minus inside an expression", "x = 1 - 2", "x = 1 -2"},
    {"comma drops following blanks", "a, b", "a,b"},
    {"blank before a comma stays", "db 1 , 2", "db 1 ,2"},
    {"square brackets become parentheses", "[ a ]", "(a)"},
    {"mixed brackets", "ld ( x , y ]", "ld (x ,y)"},
    {"star comment line", "* comment\nnop", "\nnop"},
    {"star comment after a label", "label:* comment", "label:"},
    {"indented star is multiplication", " * x", " * x"},
    {"star after label and blank is multiplication", "label: * x", "label: * x"},
    {"multiplication", "a * b", "a * b"},
    {"semicolon after a label", "a: ;c", "a:"},
    {"double slash comment", "nop // c\nx", "nop\nx"},
    {"plain slash is division", "a/b / c", "a/b / c"},
    {"block comment over two lines", "/* one\ntwo */nop", "\nnop"},
    {"block comment over three lines", "a /* 1\n2\n3 */ b\nc", "a\n\n b\nc"},
    {"blanks before a block comment removed", "a   /* x */", "a"},
    {"block comment inside a line", "a /* x */ b", "a b"},
    {"empty block comment", "a/**/b", "ab"},
    {"slash star slash is a whole comment", "a /*/ b */ c", "a b */ c"},
    {"slash star slash at the end of the file", "x\n/*/", "x\n"},
    {"semicolon inside a string", "s \"a;b\"", "s \"a;b\""},
    {"blanks inside a string kept", "s \"a   b\"  x", "s \"a   b\" x"},
    {"escaped quote does not end a string", "s \"a\\\";b\" ;c", "s \"a\\\";b\""},
    {"escaped backslash before the closing quote", "s \"a\\\\\" ;c", "s \"a\\\\\""},
    {"unterminated string ends at the line", "s \"ab ;c\nd", "s \"ab ;c\nd"},
    {"comment markers inside a string", "s \"/* // *\"", "s \"/* // *\""},
    {"character constant semicolon", "c ';'", "c ';'"},
    {"character constant star at line start", "'*' ;c", "'*'"},
    {"lone quote is no character constant", "x' ;c", "x'"},
    {"quote before a line break is no character constant", "'\n'", "'\n'"},
    // Two blanks at the end of the output only arise from a string cut off
    // by a carriage return.
    {"comma removes one of two blanks", "db \"a  \r,1", "db \"a ,1"},
    {"sign in the second word removes one of two blanks", "a b \"x  \r-1", "a b \"x -1"},
    {"sign in the first word keeps both blanks", "a \"x  \r-1", "a \"x  -1"},
};

}  // namespace

TEST(NormalizeSource, RulesAndEdgeCases) {
  for (const normalizer_case &c : cases) {
    SCOPED_TRACE(c.what);
    normalized n = normalize(c.raw);
    EXPECT_EQ(n.result, SUCCEEDED);
    EXPECT_EQ(n.text, c.expected);
  }
}

TEST(NormalizeSource, UnterminatedBlockCommentFails) {
  const char *const unterminated[] = {"nop /* never closed\n", "/*", "a /* x *", "x /* a\nb\n"};
  for (const char *raw : unterminated) {
    SCOPED_TRACE(raw);
    // The capture keeps the expected message out of the test log and hands it over for the check.
    // It must end before the next round, as gtest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    normalized n = normalize(raw);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(n.result, FAILED);
    EXPECT_NE(err.find("Comment wasn't terminated properly in file \"t.s\".\n"), std::string::npos) << err;
  }
}

// On arbitrary input the output never outgrows the input and keeps every
// line break, so line numbers stay right.
TEST(NormalizeSource, RandomTextKeepsLineBreaksAndLength) {
  const std::string alphabet = " \t\r\n\"'()[]*;/+-,:_\\ab";
  // The seed is fixed and the standard sets the sequence of mt19937, so a failing round comes back
  // on the next run. Text lengths run from 0 to 39.
  std::mt19937 generator(1610);
  for (int round = 0; round < 3000; round++) {
    std::string raw(generator() % 40, ' ');
    for (char &c : raw)
      c = alphabet[generator() % alphabet.size()];
    SCOPED_TRACE(testing::PrintToString(raw));
    testing::internal::CaptureStderr();
    normalized n = normalize(raw);
    testing::internal::GetCapturedStderr();
    // A random block comment that is never closed makes the call fail. Line breaks are then not
    // compared, but normalize() has already checked the length.
    if (n.result == FAILED)
      continue;
    EXPECT_EQ(std::count(n.text.begin(), n.text.end(), '\n'), std::count(raw.begin(), raw.end(), '\n'));
    EXPECT_EQ(n.text.find('\r'), std::string::npos);
  }
}
