// The token reader on small program texts.
#include <string>

#include "lexer_fixture.h"

namespace {

using TokenReaderTest = LexerTest;

// The cursor and line columns matter as much as the token, because the next read goes on from
// where this one stopped.
struct token_case {
  const char *text;
  int result;
  std::string token;
  int32_t cursor;         // where the reader leaves the cursor
  int32_t lines;          // line breaks it counted
  const char *directive;  // directive_name after a "."-token, or null
};

TEST_F(TokenReaderTest, GetNextTokenSplitsTheTextAsSpecified) {
  // "{1 +2}c d" is rewritten before it is cut, so the token is "3c" while the cursor, at 7, counts
  // the source characters. A backslash before a line break joins the lines but still counts one.
  // Escapes shorten strings in the same way: the "say" row uses 12 characters of source for 8 of
  // token.
  const token_case cases[] = {
      {".db 1", SUCCEEDED, ".db", 3, 0, "DB"},
      {".Macro-x", SUCCEEDED, ".Macro", 6, 0, "MACRO"},
      {".ENDM", SUCCEEDED, ".ENDM", 5, 0, "ENDM"},
      {"ld.b,r1", SUCCEEDED, "ld.b", 4, 0, nullptr},
      {"foo(1)", SUCCEEDED, "foo", 3, 0, nullptr},
      {"(1) x", SUCCEEDED, "(1)", 3, 0, nullptr},
      {"{1 +2}c d", SUCCEEDED, "3c", 7, 0, nullptr},
      {"a}b", SUCCEEDED, "a", 1, 0, nullptr},
      {"==1", SUCCEEDED, "==", 2, 0, nullptr},
      {"!=x", SUCCEEDED, "!=", 2, 0, nullptr},
      {"<= 3", SUCCEEDED, "<=", 2, 0, nullptr},
      {",,x y", SUCCEEDED, "x", 3, 0, nullptr},
      {"\n\n  word", SUCCEEDED, "word", 8, 2, nullptr},
      {"  \\\nnext", SUCCEEDED, "next", 8, 1, nullptr},
      {"x", SUCCEEDED, "x", 1, 0, nullptr},
      {"\"say \\\"hi\\\"\" x", TOKEN_STRING, "say \"hi\"", 12, 0, nullptr},
      {"\"a\\nb\\\\c\"", TOKEN_STRING, "a\nb\\c", 9, 0, nullptr},
      {"\"\"", TOKEN_STRING, "", 2, 0, nullptr},
  };
  for (const token_case &c : cases) {
    SCOPED_TRACE(c.text);
    // Repeating SetUp gives each row the starting state a test of its own would have.
    SetUp();
    load(c.text);
    EXPECT_EQ(get_next_token(), c.result);
    EXPECT_EQ(std::string(token_buffer, token_length), c.token);
    // The token is also terminated, so it can be used as a C string besides being measured by
    // token_length.
    EXPECT_EQ(token_buffer[token_length], '\0');
    EXPECT_EQ(source_cursor, c.cursor);
    EXPECT_EQ(lines_counted(), c.lines);
    // ".Macro" keeps its spelling in the token while directive_name holds it in capitals. Rows
    // with null leave directive_name unchecked.
    if (c.directive != nullptr) {
      EXPECT_STREQ(directive_name, c.directive);
    }
  }
}

TEST_F(TokenReaderTest, SkippingBlanksClearsTheLineStartFlag) {
  load("  x");
  // The flag is set to the opposite of what is expected before each read, so a reader that never
  // touched it would fail. Blanks clear it, and a line break sets it again.
  at_line_start = 1;
  ASSERT_EQ(get_next_token(), SUCCEEDED);
  EXPECT_EQ(at_line_start, 0);

  load("\nx");
  at_line_start = 0;
  ASSERT_EQ(get_next_token(), SUCCEEDED);
  EXPECT_EQ(at_line_start, 1);
}

struct failure_case {
  std::string text;
  std::string message;
};

TEST_F(TokenReaderTest, GetNextTokenFailuresPrintTheirMessage) {
  // Each long row is one character over its limit: 2046 for words and operators, with the leading
  // "." counted, and 4096 against 4095 for strings. In the second row the escaped quote does not
  // close the string, so the line ends first.
  const failure_case cases[] = {
      {"\"abc\nx", "GET_NEXT_TOKEN: String wasn't terminated properly.\n"},
      {"\"abc\\\"\nx", "GET_NEXT_TOKEN: String wasn't terminated properly.\n"},
      {std::string(2047, 'a'), "GET_NEXT_TOKEN: Too long for a token.\n"},
      {"." + std::string(2046, 'a'), "GET_NEXT_TOKEN: Too long for a token.\n"},
      {std::string(2047, '='), "GET_NEXT_TOKEN: Too long for a token.\n"},
      {"\"" + std::string(4096, 'a') + "\"", "GET_NEXT_TOKEN: Too long for a string.\n"},
      {"\"\\x4\"", "INPUT_ERROR: '\\x' needs hexadecimal byte (00-FF) data.\n"},
  };
  for (const failure_case &c : cases) {
    // Shortened because some of these texts run to thousands of characters.
    SCOPED_TRACE(c.text.substr(0, 20));
    SetUp();
    load(c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_next_token(), FAILED);
    // An exact comparison, so a second message or a repeated one would fail too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST_F(TokenReaderTest, GetNextTokenAcceptsTheLongestTokensAndStrings) {
  load(std::string(2046, 'a') + " x");
  ASSERT_EQ(get_next_token(), SUCCEEDED);
  EXPECT_EQ(token_length, 2046);

  load("\"" + std::string(4095, 'b') + "\"");
  ASSERT_EQ(get_next_token(), TOKEN_STRING);
  EXPECT_EQ(token_length, 4095);
  // The cursor passes both quotes as well: 4095 + 2 = 4097.
  EXPECT_EQ(source_cursor, 4097);
}

struct plain_case {
  const char *text;
  std::string name;
  int32_t cursor;
  int32_t lines;
};

TEST_F(TokenReaderTest, GetNextPlainStringReadsNameCharacters) {
  // In the long row twelve name characters, six for "{1 +2}" and the g put the cursor at 19, on
  // the comma. Quotes inside a name are dropped and their contents joined on. "-x" succeeds with
  // an empty name and an unmoved cursor, so success alone does not mean a name was read.
  const plain_case cases[] = {
      {"  name rest", "name", 6, 0},
      {"a.b:c@d\\e_f9{1 +2}g,z", "a.b:c@d\\e_f93g", 19, 0},
      {"na\"me\"x y", "namex", 7, 0},
      {"abc(1)", "abc", 3, 0},
      {"\xC3\xA9t\xC3\xA9 x", "\xC3\xA9t\xC3\xA9", 5, 0},
      {"\n\nname", "name", 6, 2},
      {"{\"b\"}c+", "bc", 6, 0},
      {"-x", "", 0, 0},
  };
  for (const plain_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    load(c.text);
    EXPECT_EQ(get_next_plain_string(), SUCCEEDED);
    EXPECT_EQ(std::string(label_text), c.name);
    // Lengths are in bytes: each accented letter above takes two, which makes five for a name of
    // three letters.
    EXPECT_EQ(token_length, static_cast<int32_t>(c.name.size()));
    EXPECT_EQ(source_cursor, c.cursor);
    EXPECT_EQ(lines_counted(), c.lines);
  }
}

TEST_F(TokenReaderTest, GetNextPlainStringLimit) {
  load(std::string(2046, 'n'));
  ASSERT_EQ(get_next_plain_string(), SUCCEEDED);
  // The same bound as for words in get_next_token: 2046 characters pass, and 2047 fail under this
  // reader's own message prefix.
  EXPECT_EQ(token_length, 2046);

  load(std::string(2047, 'n'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_next_plain_string(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "GET_NEXT_PLAIN_STRING: Too long for a string.\n");
}

struct skip_case {
  const char *text;
  int32_t cursor;
  int32_t lines;
};

TEST_F(TokenReaderTest, SkipNextTokenMovesPastOneToken) {
  // Blanks, commas, line breaks and joined lines before the token are skipped along with it. The
  // break after "word" is neither passed nor counted, so it is still there for the next read. An
  // escaped quote keeps a string open, as in get_next_token.
  const skip_case cases[] = {
      {"  , \"a b\" x", 9, 0}, {"\"a\\\"b\" x", 6, 0}, {">= x", 2, 0},
      {"word,next", 4, 0},     {"\n\\\nword x", 7, 2}, {"word\n", 4, 0},
  };
  for (const skip_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    load(c.text);
    EXPECT_EQ(skip_next_token(), SUCCEEDED);
    EXPECT_EQ(source_cursor, c.cursor);
    EXPECT_EQ(lines_counted(), c.lines);
  }

  load("\"abc\nx");
  testing::internal::CaptureStderr();
  EXPECT_EQ(skip_next_token(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SKIP_NEXT_TOKEN: String wasn't terminated properly.\n");
}

struct word_case {
  const char *text;
  int result;
  std::string word;
  int32_t cursor;
};

TEST_F(TokenReaderTest, ReadLabelWordStopsAtDelimiters) {
  // A blank ends the word in the first row, but in the row with braces the text runs on through "d
  // e" to the line break. On an empty line the cursor ends up past the break, at 3, though no line
  // has been counted.
  const word_case cases[] = {
      {" , name rest", SUCCEEDED, "name", 8},
      {"name(x)", SUCCEEDED, "name", 4},
      {"a)b", SUCCEEDED, "a", 1},
      {"a,b", SUCCEEDED, "a", 1},
      {"a{1 +2}d e\nx", SUCCEEDED, "a3d e", 10},
      {"  \nx", NUMBER_END_OF_LINE, "", 3},
  };
  for (const word_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    load(c.text);
    // Emptied so that the end-of-line row, which expects no word, cannot be judged by what the row
    // before left behind.
    label_text[0] = '\0';
    EXPECT_EQ(read_label_word(), c.result);
    EXPECT_EQ(std::string(label_text), c.word);
    EXPECT_EQ(source_cursor, c.cursor);
    // The end of the line is left for the caller to count.
    EXPECT_EQ(lines_counted(), 0);
  }

  load(std::string(2046, 'w') + " x");
  ASSERT_EQ(read_label_word(), SUCCEEDED);
  EXPECT_EQ(strlen(label_text), 2046u);

  load(std::string(2047, 'w'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_label_word(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INPUT_NUMBER: The string is too long (max 2047 characters allowed). Please adjust MAX_NAME_LENGTH in "
            "shared.h and recompile ZEB.\n");
}

TEST_F(TokenReaderTest, CompareIgnoringCase) {
  EXPECT_EQ(compare_ignoring_case("Once", "ONCE"), 0);
  EXPECT_EQ(compare_ignoring_case("", ""), 0);
  // A prefix differs from the longer word in both argument orders; just equality is pinned, not
  // which of the two sorts first.
  EXPECT_NE(compare_ignoring_case("ONCE", "ONC"), 0);
  EXPECT_NE(compare_ignoring_case("ONC", "ONCE"), 0);
  EXPECT_NE(compare_ignoring_case("abc", "abd"), 0);
}

struct symbol_case {
  const char *word;
  const char *text;
  int answer;
};

TEST_F(TokenReaderTest, CompareNextSymbolPeeksWithoutMoving) {
  // A word has to match whole, so "ONCEMORE" and "ONC" are refused, while "=" matches even with a
  // digit right behind it. Commas, blanks and joined lines in front are looked through.
  const symbol_case cases[] = {
      {"ONCE", " once", 1},
      {"ONCE", "Once,x", 1},
      {"ONCE", "ONCEMORE", 0},
      {"ONCE", "ONC", 0},
      {"ONCE", ", \\\n\n ONCE x", 1},
      {"HEX", "hex\n", 1},
      {"=", "=5", 1},
      {"=", "x=", 0},
      {"EXPORT", "", 0},
  };
  for (const symbol_case &c : cases) {
    SCOPED_TRACE(std::string(c.word) + " in " + c.text);
    SetUp();
    load(c.text);
    EXPECT_EQ(compare_next_symbol(c.word), c.answer);
    // Neither the cursor nor the line count moves, whatever the answer, so the caller can still
    // read the same text by other means.
    EXPECT_EQ(source_cursor, 0);
    EXPECT_EQ(lines_counted(), 0);
  }
}

TEST_F(TokenReaderTest, ExpectCharacterConsumesOnlyAMatch) {
  load("  ,x");
  EXPECT_EQ(expect_character(','), 1);
  // The two blanks go with the comma: 2 + 1 = 3.
  EXPECT_EQ(source_cursor, 3);
  EXPECT_EQ(expect_character(','), 0);
  EXPECT_EQ(source_cursor, 3);

  load("  x");
  EXPECT_EQ(expect_character(','), 0);
  // Without a match even the blanks stay unread, so another character can be tried from the same
  // place.
  EXPECT_EQ(source_cursor, 0);
}

TEST_F(TokenReaderTest, EncoderCursorHelpers) {
  // Positions used below: the first blank is 2, the comma 3, R2 starts at 6, the blank after it is
  // 8, ";" is 9 and the line break 11.
  load("R1 ,  R2 ;c\n");
  EXPECT_EQ(skip_blanks_at(2), 3);
  EXPECT_EQ(skip_blanks_at(0), 0);
  EXPECT_EQ(operands_end_at(2), 0);
  EXPECT_EQ(operands_end_at(8), 1);   // " ;c"
  EXPECT_EQ(operands_end_at(11), 1);  // the line break

  int32_t index = 2;
  EXPECT_EQ(comma_at(&index), 1);
  // The index lands just behind the comma, not on the next operand; the blanks at 4 and 5 are
  // left. A failed call leaves it as it was.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(comma_at(&index), 0);
  EXPECT_EQ(index, 4);

  // R2 still lies ahead of 4, so the operands are not finished and the cursor must not move. From
  // 8 just a comment follows, and the cursor goes past the blank to the ";" at 9.
  EXPECT_EQ(finish_operands_at(4), 0);
  EXPECT_EQ(source_cursor, 0);
  EXPECT_EQ(finish_operands_at(8), 1);
  EXPECT_EQ(source_cursor, 9);

  load("x \\\ny \r");
  EXPECT_EQ(operands_end_at(1), 1);  // a backslash before the line break
  EXPECT_EQ(operands_end_at(5), 1);  // a carriage return
  // The position one past the last character counts as an end too, so operands may close the text
  // without a line break.
  EXPECT_EQ(operands_end_at(source_size), 1);
}

}  // namespace

namespace {

TEST_F(TokenReaderTest, AStringDefinitionReplacesTheToken) {
  // Three kinds are defined so that one line can show that a string definition replaces its token
  // while a value and a label leave theirs as written.
  ASSERT_EQ(add_a_new_definition("REG", "R1", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("VAL", nullptr, DEFINITION_KIND_VALUE, 0, 5), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("LABEL", "target", DEFINITION_KIND_LABEL, 6, 0), SUCCEEDED);
  // Replacement text may be as long as a quoted string, 4095 characters, although a word in the
  // source stops at 2046.
  std::string longest(4095, 'r');
  ASSERT_EQ(add_a_new_definition("LONGEST", longest.data(), DEFINITION_KIND_STRING, 4095, 0), SUCCEEDED);

  // Names are matched with their case, so "reg" stays, and a quoted "REG" is a string rather than
  // a name to replace.
  load("REG,VAL LABEL reg \"REG\" LONGEST");
  const std::pair<int, std::string> expected[] = {
      {SUCCEEDED, "R1"},  {SUCCEEDED, "VAL"},    {SUCCEEDED, "LABEL"},
      {SUCCEEDED, "reg"}, {TOKEN_STRING, "REG"}, {SUCCEEDED, longest},
  };
  for (const auto &[result, token] : expected) {
    EXPECT_EQ(get_next_token(), result);
    EXPECT_EQ(std::string(token_buffer, token_length), token);
  }

  std::string too_long(4096, 'r');
  ASSERT_EQ(add_a_new_definition("TOO_LONG", too_long.data(), DEFINITION_KIND_STRING, 4096, 0), SUCCEEDED);
  load("TOO_LONG");
  testing::internal::CaptureStderr();
  EXPECT_EQ(get_next_token(), FAILED);
  // One character more than the longest replacement fails, with the message for words rather than
  // the one for strings.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "GET_NEXT_TOKEN: Too long for a token.\n");
}

}  // namespace

namespace {

// The reader looks tokens up only while string definitions exist: every way
// a string definition comes and goes must keep it replacing, or stop it.
TEST_F(TokenReaderTest, AStringDefinitionReplacesTheTokenOnlyWhileItIsOne) {
  // Loads the text afresh on each call, so every check reads its token from the start under the
  // definitions of that moment.
  auto read_one = [this](const char *text) {
    load(text);
    EXPECT_EQ(get_next_token(), SUCCEEDED);
    return std::string(token_buffer, token_length);
  };
  ASSERT_EQ(add_a_new_definition("ONE", nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED);
  EXPECT_EQ(read_one("ONE"), "ONE");
  // Turns a value into a string under an existing name, so replacement has to begin here as it
  // does for a newly added one.
  ASSERT_EQ(redefine_definition("ONE", "R2", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  EXPECT_EQ(read_one("ONE"), "R2");
  // TWO is added before ONE turns back into a value, so a string definition remains: ONE must stop
  // being replaced while TWO goes on.
  ASSERT_EQ(add_a_new_definition("TWO", "R3", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  ASSERT_EQ(redefine_definition("ONE", nullptr, DEFINITION_KIND_VALUE, 0, 7), SUCCEEDED);
  EXPECT_EQ(read_one("ONE"), "ONE");
  EXPECT_EQ(read_one("TWO"), "R3");
  // From string to string the new text has to be used, and the definition must still count as one.
  ASSERT_EQ(redefine_definition("TWO", "R4", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  EXPECT_EQ(read_one("TWO"), "R4");
  // Removes the last string definition, after which the name reads as itself. Adding it again
  // below must switch replacement back on.
  ASSERT_EQ(delete_definition("TWO"), 1);
  EXPECT_EQ(read_one("TWO"), "TWO");
  ASSERT_EQ(add_a_new_definition("TWO", "R5", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  EXPECT_EQ(read_one("TWO"), "R5");
  // Clears all definitions at once instead of one by one. A new map has to be in place before the
  // reads and additions that follow, and R6 shows that replacement starts again after the
  // clearing.
  free_definitions();
  definitions_map = map_create();
  EXPECT_EQ(read_one("TWO"), "TWO");
  ASSERT_EQ(add_a_new_definition("TWO", "R6", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  EXPECT_EQ(read_one("TWO"), "R6");
}

}  // namespace
