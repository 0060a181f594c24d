// The reader of skipped text and the conditional directives on texts that
// the end-to-end cases cannot build: texts without an end marker, and the
// state the directives leave behind.
#include <string>
#include <vector>

#include "directives_fixture.h"

namespace {

class ConditionalsTest : public DirectiveTest {
 protected:
  void SetUp() override {
    DirectiveTest::SetUp();
    reset_conditionals();
  }

  // Every dot token that the skip reader finds up to the end of the text.
  std::vector<std::string> dot_tokens(const std::string &text, int *last_result) {
    load(text);
    std::vector<std::string> found;
    captured_stream errors(2);
    for (int guard = 0; guard < 1000; guard++) {
      int32_t start = -1, length = -1;
      const int32_t before = source_cursor;
      *last_result = next_skipped_dot_token(&start, &length);
      if (*last_result != SUCCEEDED)
        break;
      EXPECT_GT(source_cursor, before);
      found.emplace_back(source_text + start, static_cast<size_t>(length));
    }
    messages = errors.text();
    return found;
  }
};

// The skip reader splits the text where the token reader would, so that a
// directive name inside another token is never taken for a directive.
TEST_F(ConditionalsTest, TheSkipReaderFindsDotTokensWhereTheTokenReaderWould) {
  struct split_case {
    std::string text;
    std::vector<std::string> tokens;
    int32_t lines;
  };
  const split_case cases[] = {
      {".IF 1\n.ENDIF", {".IF", ".ENDIF"}, 4},
      // after a comma or an operator a new token begins; a dot token ends at "-"
      {"a,.b =.c .d-.e", {".b", ".c", ".d"}, 3},
      // inside braces and after "(" the dot is part of another token
      {"{x .ENDIF y} f(.ENDIF", {}, 3},
      // quoted strings are passed over, escaped quotes included
      {"\"a .ENDIF \\\" .ELSE\" .f", {".f"}, 3},
      // a stray "}" or a NUL byte is one character: the reader moves on
      {std::string("} }.g \0.h", 9), {".g", ".h"}, 3},
      // a backslash before a line break continues the line; both are counted
      {"x \\\n.i", {".i"}, 4},
      // tokens end at a line break whatever they hold
      {"{open\n.j", {".j"}, 4},
  };
  for (const split_case &c : cases) {
    SCOPED_TRACE(c.text.c_str());
    int result = 0;
    EXPECT_EQ(dot_tokens(c.text, &result), c.tokens);
    EXPECT_EQ(result, SKIP_END_OF_TEXT);
    EXPECT_EQ(source_cursor, source_size);
    EXPECT_EQ(lines_counted(), c.lines);
    EXPECT_EQ(messages, "");
  }
}

TEST_F(ConditionalsTest, TheSkipReaderRefusesAStringThatEndsWithItsLine) {
  int result = 0;
  EXPECT_EQ(dot_tokens(".a \"open\n.b", &result), std::vector<std::string>{".a"});
  EXPECT_EQ(result, FAILED);
  EXPECT_EQ(messages, "GET_NEXT_TOKEN: String wasn't terminated properly.\n");
}

// A text without an end marker (only a damaged one lacks it) still ends
// every skip, with its message, at the line where the skip began.
TEST_F(ConditionalsTest, SkipsEndAtTheEndOfATextWithoutEndMarker) {
  struct end_case {
    const char *text;
    const char *message;
    int32_t line;
  };
  const end_case cases[] = {
      {"\n.IF 0\n.DB 1\n}", "DIRECTIVE_ERROR: .IF must end to .ENDIF/.ELSE.\n", 1},
      {".IF 0\n.ELIF 0\n\n", "DIRECTIVE_ERROR: .ELIF must end to .ENDIF/.ELSE.\n", 1},
      {".IF 1\n\n.else\n.IF 1\n.ENDIF", "DIRECTIVE_ERROR: .ELSE must end to .ENDIF.\n", 2},
      {".ENDASM\n.IF 1", "DIRECTIVE_ERROR: .ENDASM must end to .ASM.\n", 4},
  };
  for (const end_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    macro_depth = 3;
    EXPECT_EQ(run(c.text), FAILED);
    EXPECT_EQ(messages.substr(0, messages.find('\n') + 1), c.message);
    EXPECT_EQ(lines_counted(), c.line);
    EXPECT_EQ(source_cursor, source_size);
    // what the skip switched off is back
    EXPECT_EQ(token_substitution_enabled, 1);
    EXPECT_EQ(macro_depth, 3);
    macro_depth = 0;
    TearDown();
  }
}

// The skip stops in front of the file's end marker, so that the marker is
// still read as one.
TEST_F(ConditionalsTest, AnUnendedBranchStopsInFrontOfTheEndMarker) {
  load(".IF 0\n.e .E\n");
  ASSERT_EQ(get_next_token(), SUCCEEDED);
  captured_stream errors(2);
  EXPECT_EQ(dispatch_directive(), FAILED);
  errors.text();
  EXPECT_EQ(std::string(source_text + source_cursor, 2), ".E");
}

// Each opener pushes one level and its .ENDIF pops it, however the .ENDIF
// is reached; a level stays open across lines that are not conditionals.
TEST_F(ConditionalsTest, EveryPathThroughALevelClosesIt) {
  struct depth_case {
    const char *text;
    int32_t depth;
  };
  const depth_case cases[] = {
      {".IF 1\n.ENDIF", 0},
      {".IF 0\n.ENDIF", 0},
      {".IF 1\n.ELSE\n.IF 1\n.ENDIF\n.ENDIF", 0},
      {".IF 0\n.IF 1\n.ELSE\n.ENDIF\n.ELSE\n.ENDIF", 0},
      {".IF 0\n.ELIF 0\n.ELIF 1\n.ELSE\n.ENDIF", 0},
      {".IF 1\n.IF 0\n.ELSE", 2},
      {".IFDEF X\n.ELSE\n.IFNDEF X", 2},
  };
  for (const depth_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    EXPECT_EQ(run(c.text), SUCCEEDED);
    EXPECT_EQ(if_depth, c.depth);
    EXPECT_EQ(messages, "");
    TearDown();
  }
}

// Strings compare whole and by their lengths: NUL bytes inside count.
TEST_F(ConditionalsTest, StringsWithNulBytesCompareWhole) {
  struct string_case {
    const char *condition;
    bool taken;
  };
  const string_case cases[] = {
      {".IFEQ \"a\\0b\" \"a\\0c\"", false},
      {".IFLE \"a\\0b\" \"a\\0c\"", true},
      {".IFGR \"a\\0\" \"a\"", true},
      {".IFEQ \"a\\0\" \"a\"", false},
  };
  for (const string_case &c : cases) {
    SCOPED_TRACE(c.condition);
    SetUp();
    EXPECT_EQ(run(std::string(c.condition) + "\n.DEFINE TAKEN 1\n.ENDIF"), SUCCEEDED);
    EXPECT_EQ(find_definition("TAKEN") != nullptr, c.taken);
    EXPECT_EQ(if_depth, 0);
    EXPECT_EQ(messages, "");
    TearDown();
  }
}

}  // namespace
