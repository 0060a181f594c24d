// input_number, its size hints and the definition results, on small texts.
#include <cmath>
#include <string>

#include "expressions.h"
#include "lexer_fixture.h"

namespace {

using InputNumberTest = LexerTest;

// One text and what a single input_number call must leave in the globals. Which of value, number
// and label are compared depends on result; the rest are ignored.
struct operand_case {
  std::string text;
  int result;
  int32_t value;  // number_value for numbers, string_size for strings
  double number;  // number_double for numbers
  // Operand size in bytes, 1 to 4, or 0 when the operand suggests none.
  int32_t hint;
  // Where the hint came from: 1 for a written suffix such as ".w" or the default label hint, 2 for
  // a size worked out from the value, 0 for no hint.
  int32_t origin;
  std::string label;  // label_text for labels and strings
  // Offset of the first character not consumed. For "0XFF,1" it is 4, so the comma is still there
  // for the next call. The end-of-line cases end one position past the text.
  int32_t cursor;
};

// Makes exactly one input_number call, so the text must be loaded and the switches set beforehand.
// The hints and the cursor are compared for every kind of result.
void check_operand(const operand_case &c) {
  EXPECT_EQ(input_number(), c.result);
  EXPECT_EQ(size_hint, c.hint);
  EXPECT_EQ(size_hint_origin, c.origin);
  EXPECT_EQ(source_cursor, c.cursor);
  if (c.result == SUCCEEDED || c.result == NUMBER_FLOAT) {
    EXPECT_EQ(number_value, c.value);
    EXPECT_DOUBLE_EQ(number_double, c.number);
  } else if (c.result == NUMBER_STRING) {
    EXPECT_EQ(string_size, c.value);
    // Built from string_size because a string may contain NUL bytes; the label below is compared
    // as a C string.
    EXPECT_EQ(std::string(label_text, string_size), c.label);
  } else if (c.result == NUMBER_LABEL) {
    EXPECT_EQ(std::string(label_text), c.label);
  }
}

TEST_F(InputNumberTest, NotationsAndSizeHints) {
  // Decimal and hexadecimal numbers get the smallest size that holds the value: 65535 gives 2 and
  // 65536 gives 3. Negative 32-bit results give 1, so $FFFFFFFF is -1 with hint 1, while decimal
  // 4294967295 has the same number_value but keeps its full size in number_double. Binary and
  // character operands give no hint. A suffix sets the hint without cutting the value: $1234.B
  // stays 0x1234 with hint 1. A character is sign-extended, so byte 0xE9 (233) becomes 233 - 256 =
  // -23.
  const operand_case cases[] = {
      {"$FF", SUCCEEDED, 255, 255, 1, 2, "", 3},
      {"0xff", SUCCEEDED, 255, 255, 1, 2, "", 4},
      {"0XFF,1", SUCCEEDED, 255, 255, 1, 2, "", 4},
      {"0FFh", SUCCEEDED, 255, 255, 1, 2, "", 4},
      {"$FFh", SUCCEEDED, 255, 255, 1, 2, "", 4},
      {"255", SUCCEEDED, 255, 255, 1, 2, "", 3},
      {"$100", SUCCEEDED, 256, 256, 2, 2, "", 4},
      {"1234H", SUCCEEDED, 0x1234, 0x1234, 2, 2, "", 5},
      {"65535", SUCCEEDED, 65535, 65535, 2, 2, "", 5},
      {"65536", SUCCEEDED, 65536, 65536, 3, 2, "", 5},
      {"$FFFFFF", SUCCEEDED, 0xFFFFFF, 0xFFFFFF, 3, 2, "", 7},
      {"16777216", SUCCEEDED, 16777216, 16777216, 4, 2, "", 8},
      {"$FFFFFFFF", SUCCEEDED, -1, -1, 1, 2, "", 9},
      {"$80000000", SUCCEEDED, INT32_MIN, INT32_MIN, 1, 2, "", 9},
      {"4294967295", SUCCEEDED, -1, 4294967295.0, 1, 2, "", 10},
      {"%1010", SUCCEEDED, 10, 10, 0, 0, "", 5},
      {"0b1010", SUCCEEDED, 10, 10, 0, 0, "", 6},
      {"%" + std::string(32, '1'), SUCCEEDED, -1, -1, 0, 0, "", 33},
      {"%1.b", SUCCEEDED, 1, 1, 1, 1, "", 4},
      {"1.5", SUCCEEDED, 1, 1.5, 1, 2, "", 3},
      {"1.234", SUCCEEDED, 1, 1.234, 1, 2, "", 5},
      {"300.25", SUCCEEDED, 300, 300.25, 2, 2, "", 6},
      {"1.234567890123456789012345", SUCCEEDED, 1, 1.234567890123456789012345, 1, 2, "", 26},
      {"100.", SUCCEEDED, 100, 100, 1, 2, "", 4},
      {"7.d", SUCCEEDED, 7, 7, 4, 1, "", 3},
      {"1.5.w", SUCCEEDED, 1, 1.5, 2, 1, "", 5},
      {"$12.w", SUCCEEDED, 18, 18, 2, 1, "", 5},
      {"$1234.B", SUCCEEDED, 0x1234, 0x1234, 1, 1, "", 7},
      {"'A'", SUCCEEDED, 65, 65, 0, 0, "", 3},
      {"'\\n'", SUCCEEDED, 10, 10, 0, 0, "", 4},
      {"'\\t'", SUCCEEDED, 9, 9, 0, 0, "", 4},
      {"'\\r'", SUCCEEDED, 13, 13, 0, 0, "", 4},
      {"'\\0'", SUCCEEDED, 0, 0, 0, 0, "", 4},
      {"'''", SUCCEEDED, 39, 39, 0, 0, "", 3},
      {"'\xE9'", SUCCEEDED, -23, -23, 0, 0, "", 3},
      {"  ,, 5", SUCCEEDED, 5, 5, 1, 2, "", 6},
  };
  for (const operand_case &c : cases) {
    SCOPED_TRACE(c.text);
    // The framework runs SetUp once per test, so it is called again here to start each case from a
    // fresh lexer state.
    SetUp();
    load(c.text);
    check_operand(c);
  }
}

TEST_F(InputNumberTest, FractionsBecomeFloatsWhenWanted) {
  // Without this switch "1.5" returns SUCCEEDED and the caller gets the truncated 1 in
  // number_value. With it the result is NUMBER_FLOAT, but number_value is still filled in.
  float_results_wanted = 1;
  load("1.5");
  EXPECT_EQ(input_number(), NUMBER_FLOAT);
  EXPECT_EQ(number_value, 1);
  EXPECT_DOUBLE_EQ(number_double, 1.5);

  load("2");
  // A number without a fraction stays an integer result even when floats are wanted.
  EXPECT_EQ(input_number(), SUCCEEDED);
  EXPECT_EQ(number_value, 2);
}

TEST_F(InputNumberTest, StringsLabelsAndTheEndOfTheLine) {
  // .length counts bytes and .length_utf8 counts characters, so a text with one two-byte character
  // gives 6 and 5. "\<" sets the top bit of the next byte ('a', 0x61, becomes 0xE1) and "\>" that
  // of the byte before it ('z', 0x7A, becomes 0xFA). A calculation in braces is pasted into the
  // name as text: {1 +2}c reads as "3c". A blank after a name is consumed, but a comma or a
  // closing bracket is not, and ".b" alone is a name, not a suffix.
  const operand_case cases[] = {
      {"\"abc\"", NUMBER_STRING, 3, 0, 0, 0, "abc", 5},
      {"\"abc\".length", SUCCEEDED, 3, 3, 0, 0, "", 12},
      {"\"abc\".LENGTH", SUCCEEDED, 3, 3, 0, 0, "", 12},
      {"\"h\xC3\xA9llo\".length", SUCCEEDED, 6, 6, 0, 0, "", 15},
      {"\"h\xC3\xA9llo\".length_utf8", SUCCEEDED, 5, 5, 0, 0, "", 20},
      {"\"a\\x41\".length", SUCCEEDED, 2, 2, 0, 0, "", 14},
      // A name that is no definition: the length of the name text itself.
      {"nothing.length", SUCCEEDED, 7, 7, 0, 0, "", 14},
      {"n\xC3\xA9"
       "e.LENGTH_UTF8",
       SUCCEEDED, 3, 3, 0, 0, "", 16},
      {"\"a\\\"b\"", NUMBER_STRING, 3, 0, 0, 0, "a\"b", 6},
      {"\"a\\\\b\"", NUMBER_STRING, 3, 0, 0, 0, "a\\b", 6},
      {"\"\\x41\\<a\\0z\\>\"", NUMBER_STRING, 4, 0, 0, 0, std::string("A\xE1\0\xFA", 4), 14},
      {"\"\"", NUMBER_STRING, 0, 0, 0, 0, "", 2},
      {"{\"abc\"}", NUMBER_STRING, 3, 0, 0, 0, "abc", 7},
      {"{ \"abc\" } x", NUMBER_STRING, 3, 0, 0, 0, "abc", 9},
      {"label.b", NUMBER_LABEL, 0, 0, 1, 1, "label", 7},
      {"label.W,1", NUMBER_LABEL, 0, 0, 2, 1, "label", 7},
      {".b", NUMBER_LABEL, 0, 0, 0, 0, ".b", 2},
      {"x 1", NUMBER_LABEL, 0, 0, 0, 0, "x", 2},
      {"R1,R2", NUMBER_LABEL, 0, 0, 0, 0, "R1", 2},
      {"x]", NUMBER_LABEL, 0, 0, 0, 0, "x", 1},
      {"x)", NUMBER_LABEL, 0, 0, 0, 0, "x", 1},
      {"{1 +2}c d", NUMBER_LABEL, 0, 0, 0, 0, "3c", 8},
      {"$", NUMBER_LABEL, 0, 0, 0, 0, "$", 1},
      {"", NUMBER_END_OF_LINE, 0, 0, 0, 0, "", 1},
      {"  ,", NUMBER_END_OF_LINE, 0, 0, 0, 0, "", 4},
  };
  for (const operand_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    load(c.text);
    check_operand(c);
    // None of these texts continues on another line, so reading past the operand into a counted
    // line break would show here.
    EXPECT_EQ(lines_counted(), 0);
  }
}

TEST_F(InputNumberTest, LineBreaksInsideAnOperandAreCounted) {
  load(" \\\n 5");
  EXPECT_EQ(input_number(), SUCCEEDED);
  EXPECT_EQ(number_value, 5);
  // The skipped line break has to be counted, or later messages would name the wrong line.
  EXPECT_EQ(lines_counted(), 1);

  // A string continued on the next line with a backslash.
  load("\"ab\" \\\n  \"cd\",x");
  EXPECT_EQ(input_number(), NUMBER_STRING);
  EXPECT_EQ(std::string(label_text, string_size), "abcd");
  // The cursor stands on the comma: 4 characters of "ab" with its quotes, 5 for the blanks,
  // backslash and line break, and 4 for "cd" with its quotes.
  EXPECT_EQ(source_cursor, 13);
  EXPECT_EQ(lines_counted(), 1);

  // Without a quoted part on the next line the string ends at its quote.
  load("\"ab\" \\\nnop");
  EXPECT_EQ(input_number(), NUMBER_STRING);
  EXPECT_EQ(std::string(label_text, string_size), "ab");
  // The look at the next line is undone: the cursor is back behind the closing quote and the line
  // break is not counted, because a later call will read it.
  EXPECT_EQ(source_cursor, 4);
  EXPECT_EQ(lines_counted(), 0);
}

TEST_F(InputNumberTest, InputSwitchesChangeTheReading) {
  input_allow_immediate = 1;
  load("#5");
  EXPECT_EQ(input_number(), SUCCEEDED);
  EXPECT_EQ(number_value, 5);
  EXPECT_EQ(operand_is_immediate, 1);
  load("5");
  EXPECT_EQ(input_number(), SUCCEEDED);
  // The flag describes the latest operand, so it has to drop back to 0 when there is no '#'.
  EXPECT_EQ(operand_is_immediate, 0);
  // The switches are globals and SetUp does not run between these blocks, so each block restores
  // what it changed.
  input_allow_immediate = 0;

  input_allow_ampersand = 1;
  load("&name");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "name");
  input_allow_ampersand = 0;

  // With the expression check off, signs are ordinary name characters and the name runs to the
  // blank.
  input_number_expects_calculations = 0;
  load("a-b+c x");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "a-b+c");

  // Used together with the switched-off expression check: the name ends before the sign and the
  // cursor stays on it (7), so the caller can read "-1" as a separate operand.
  input_number_stop_at_sign = 1;
  load("pointer-1");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "pointer");
  EXPECT_EQ(source_cursor, 7);
  input_number_stop_at_sign = 0;
  input_number_expects_calculations = 1;

  // With escapes off, backslashes stay in the text as written: \n remains two characters and a
  // doubled backslash remains doubled.
  input_number_process_escapes = 0;
  load("\"a\\nb\\\\c\"");
  EXPECT_EQ(input_number(), NUMBER_STRING);
  EXPECT_EQ(std::string(label_text, string_size), "a\\nb\\\\c");
  input_number_process_escapes = 1;

  // Text that starts with a digit comes back unconverted, so leading zeros and letters such as Z
  // survive. Operands marked with $, 0x, a trailing h or % are still read as numbers, but 0b101 is
  // not.
  input_number_return_digits_as_string = 1;
  const operand_case hex_cases[] = {
      {"0123abZ9 x", NUMBER_STRING, 8, 0, 0, 0, "0123abZ9", 8},
      {"0b101", NUMBER_STRING, 5, 0, 0, 0, "0b101", 5},
      {"$12", SUCCEEDED, 18, 18, 1, 2, "", 3},
      {"0x12", SUCCEEDED, 18, 18, 1, 2, "", 4},
      {"12h", SUCCEEDED, 18, 18, 1, 2, "", 3},
      {"%11", SUCCEEDED, 3, 3, 0, 0, "", 3},
  };
  // No SetUp here, since the switch set above has to hold for each case.
  for (const operand_case &c : hex_cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    check_operand(c);
  }
}

TEST_F(InputNumberTest, LabelsTakeTheDefaultHintAndTheLatestLabel) {
  // The default applies to labels without a suffix and is reported with origin 1, as if it had
  // been written. A suffix overrides it ("target.b" gives 1), and numbers keep the size of their
  // own value.
  options.default_label_hint = 2;
  load("target");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_EQ(size_hint, 2);
  EXPECT_EQ(size_hint_origin, 1);
  load("target.b");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_EQ(size_hint, 1);
  load("5");
  EXPECT_EQ(input_number(), SUCCEEDED);
  EXPECT_EQ(size_hint, 1);
  EXPECT_EQ(size_hint_origin, 2);
  options.default_label_hint = 0;

  // The name __label__ stands for the latest label, in any letter case, but just as a whole name:
  // x__label__ is left alone. The three calls below read the three operands of one loaded line.
  strcpy(latest_label_name, "main_loop");
  load("__label__ __LaBeL__ x__label__");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "main_loop");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "main_loop");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "x__label__");
}

TEST_F(InputNumberTest, LongStringsAndNames) {
  // Too long a string is cut with a warning, not refused. 2046 characters are kept, yet the cursor
  // moves over all 2100 and both quotes to 2102, so the rest is not mistaken for another operand.
  load("\"" + std::string(2100, 's') + "\",1");
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_number(), NUMBER_STRING);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: String parsing was interrupted due to buffer getting full.\n");
  EXPECT_EQ(string_size, 2046);
  EXPECT_EQ(source_cursor, 2102);

  // The longest name that is accepted; with 2047 characters input_number fails, as the error cases
  // below show.
  load(std::string(2046, 'n') + " x");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_EQ(strlen(label_text), 2046u);
}

// A text that must make input_number fail, with the complete output expected on stderr.
struct error_case {
  std::string text;
  std::string message;
};

TEST_F(InputNumberTest, ErrorsPrintTheirMessage) {
  // Several texts are one step beyond a limit: 11 decimal digits, 26 digits in a fraction, 9
  // hexadecimal digits, 33 bits. It is the digits that are counted, not the size of the value, so
  // 33 binary zeros fail too.
  const error_case cases[] = {
      {"12345678901", "INPUT_NUMBER: Too many digits in the integer value. Max 10 is supported.\n"},
      {"1.2345678901234567890123456",
       "INPUT_NUMBER: Too many digits in the floating point value. Max 25 is supported.\n"},
      {"1.2.3", "INPUT_NUMBER: Syntax error.\n"},
      {"12a", "INPUT_NUMBER: Syntax error.\n"},
      {"1.5x", "INPUT_NUMBER: Syntax error.\n"},
      {"0b", "INPUT_NUMBER: Syntax error.\n"},
      {"%" + std::string(33, '0'), "INPUT_NUMBER: Too many bits in a binary value, max is 32.\n"},
      {"$123456789", "INPUT_NUMBER: Too many digits in the hexadecimal value. Max 8 is supported.\n"},
      {"'AB'", "INPUT_NUMBER: Malformed '?' detected!\n"},
      {"'\\q'", "INPUT_NUMBER: Malformed '?' detected!\n"},
      {"'", "INPUT_NUMBER: Malformed '?' detected!\n"},
      {")", "INPUT_NUMBER: Unexpected ')'!\n"},
      {"]", "INPUT_NUMBER: Unexpected ']'!\n"},
      {"\"abc", "INPUT_NUMBER: String wasn't terminated properly.\n"},
      {"{\"abc\" x", "INPUT_NUMBER: The string used in substitution isn't followed by a '}'.\n"},
      {"\"\\x4\"", "INPUT_ERROR: '\\x' needs hexadecimal byte (00-FF) data.\n"},
      {"\"\\xg1\"", "INPUT_ERROR: '\\x' needs hexadecimal byte (00-FF) data.\n"},
      {"\"a\\<\"", "INPUT_ERROR: '\\<' needs character data.\n"},
      {"\"\\>a\"", "INPUT_ERROR: '\\>' needs character data (previous byte).\n"},
      {std::string(2047, 'n'),
       "INPUT_NUMBER: The label is too long (max 2047 characters allowed). Please adjust MAX_NAME_LENGTH in "
       "shared.h and recompile ZEB.\n"},
  };
  for (const error_case &c : cases) {
    // Cut to 30 characters to keep the 2047-letter name out of the trace.
    SCOPED_TRACE(c.text.substr(0, 30));
    SetUp();
    load(c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_number(), FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }

  // Without the expression check a parenthesis cannot start an operand.
  input_number_expects_calculations = 0;
  load("(1)");
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_number(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "INPUT_NUMBER: Unexpected '('!\n");
}

TEST_F(InputNumberTest, ReadSizeSuffix) {
  // The suffix is a dot and one of b, w, l, d in either case, for 1 to 4 bytes. When it is
  // refused, neither the hint nor the cursor may change, so that the caller can read the same
  // characters as something else.
  const struct {
    const char *text;
    int answer;
    int32_t hint;
    int32_t cursor;
  } cases[] = {
      {".b", 1, 1, 2}, {".W", 1, 2, 2}, {".l", 1, 3, 2}, {".D", 1, 4, 2}, {".x", 0, 0, 0}, {"b", 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    // Cleared by hand because a refused suffix leaves the globals alone; otherwise the 4 from ".D"
    // would still be there for ".x".
    size_hint = 0;
    size_hint_origin = 0;
    EXPECT_EQ(read_size_suffix(), c.answer);
    EXPECT_EQ(size_hint, c.hint);
    // The answer doubles as the expected origin: 1 for a suffix that was read, 0 for none.
    EXPECT_EQ(size_hint_origin, c.answer);
    EXPECT_EQ(source_cursor, c.cursor);
  }
}

TEST_F(InputNumberTest, DefinitionToResultByKind) {
  char name[] = "d";
  char string_text[] = "a\0b";
  char label_name[] = "target";

  // The value gives the hint when none is set yet: 300 does not fit one byte, so the hint is 2
  // with origin 2.
  definition value{name, nullptr, 300, DEFINITION_KIND_VALUE, 0};
  EXPECT_EQ(definition_to_result(&value), SUCCEEDED);
  EXPECT_EQ(number_value, 300);
  EXPECT_EQ(size_hint, 2);
  EXPECT_EQ(size_hint_origin, 2);

  // A hint already written in the source stays.
  size_hint = 1;
  size_hint_origin = 1;
  definition fraction{name, nullptr, -2.75, DEFINITION_KIND_VALUE, 0};
  EXPECT_EQ(definition_to_result(&fraction), SUCCEEDED);
  // Conversion to an integer truncates toward zero: -2.75 becomes -2, not -3.
  EXPECT_EQ(number_value, -2);
  EXPECT_DOUBLE_EQ(number_double, -2.75);
  EXPECT_EQ(size_hint, 1);

  // The size of 3 comes from the definition, so the NUL in the middle does not end the text.
  definition string{name, string_text, 0, DEFINITION_KIND_STRING, 3};
  EXPECT_EQ(definition_to_result(&string), NUMBER_STRING);
  EXPECT_EQ(string_size, 3);
  EXPECT_EQ(std::string(label_text, 3), std::string("a\0b", 3));

  definition label{name, label_name, 0, DEFINITION_KIND_LABEL, 6};
  EXPECT_EQ(definition_to_result(&label), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "target");

  // Each use of a stack definition gets a stack of its own that points at
  // the definition's stack.
  ASSERT_EQ(stack_create_value_stack(7), SUCCEEDED);
  int32_t shared_id = last_stack_id;
  // A stack definition carries the id of its stack in the value field, which is a double.
  definition calculation{name, nullptr, static_cast<double>(shared_id), DEFINITION_KIND_STACK, 0};
  ASSERT_EQ(definition_to_result(&calculation), NUMBER_STACK);
  int32_t first_use = last_stack_id;
  ASSERT_EQ(definition_to_result(&calculation), NUMBER_STACK);
  EXPECT_NE(last_stack_id, first_use);
  EXPECT_NE(first_use, shared_id);
  stack *use = stack_get(first_use, 1);
  ASSERT_NE(use, nullptr);
  // The new stack holds one item that refers to the shared stack by id; the items of the shared
  // stack are not copied.
  ASSERT_EQ(use->item_count, 1);
  EXPECT_EQ(use->stack_items[0].type, ITEM_KIND_STACK);
  EXPECT_EQ(use->stack_items[0].value, shared_id);

  // One character more than the 2047 named in the message, so the definition is refused and not
  // cut.
  std::string long_text(2048, 'x');
  definition too_long{name, long_text.data(), 0, DEFINITION_KIND_STRING, 2048};
  testing::internal::CaptureStderr();
  EXPECT_EQ(definition_to_result(&too_long), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INPUT_NUMBER: The string is too long (max 2047 characters allowed). Please adjust MAX_NAME_LENGTH in "
            "shared.h and recompile ZEB.\n");
}

}  // namespace

namespace {

// The lexer fixture with definitions of each kind: value, string, label and stack. The long label
// is there to be cut when it is pasted in after a colon.
class DefinitionOperandTest : public LexerTest {
 protected:
  void SetUp() override {
    LexerTest::SetUp();
    ASSERT_EQ(add_a_new_definition("width", nullptr, DEFINITION_KIND_VALUE, 0, 300), SUCCEEDED);
    // The size is given in bytes: the two characters take 3.
    ASSERT_EQ(add_a_new_definition("greeting", "h\xC3\xA9", DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
    ASSERT_EQ(add_a_new_definition("alias", "target", DEFINITION_KIND_LABEL, 6, 0), SUCCEEDED);
    ASSERT_EQ(add_a_new_definition("long_alias", long_label.data(), DEFINITION_KIND_LABEL, 300, 0), SUCCEEDED);
    ASSERT_EQ(stack_create_value_stack(9), SUCCEEDED);
    // Adding the definition needs the id, and last_stack_id changes with the next stack made, so
    // it is saved at once.
    shared_stack = last_stack_id;
    ASSERT_EQ(add_a_new_definition("calc", nullptr, DEFINITION_KIND_STACK, 0, shared_stack), SUCCEEDED);
  }
  // Members are initialised before SetUp runs, so the text is ready when long_alias is defined
  // from it.
  std::string long_label = std::string(300, 'L');
  int32_t shared_stack = 0;
};

TEST_F(DefinitionOperandTest, NamesOfDefinitionsAreReplaced) {
  // Lookup respects letter case, so "Width" remains a label. A written suffix beats the size of
  // the value: width.b has hint 1 although 300 needs 2. A quoted name in front of .length is
  // looked up as well, so "greeting" gives the 3 bytes of its definition and not the 8 of the
  // name.
  const operand_case cases[] = {
      {"width", SUCCEEDED, 300, 300, 2, 2, "", 5},
      {"width.b", SUCCEEDED, 300, 300, 1, 1, "", 7},
      {"greeting", NUMBER_STRING, 3, 0, 0, 0, "h\xC3\xA9", 8},
      {"alias", NUMBER_LABEL, 0, 0, 0, 0, "target", 5},
      {"greeting.length", SUCCEEDED, 3, 3, 0, 0, "", 15},
      {"greeting.LENGTH_UTF8", SUCCEEDED, 2, 2, 0, 0, "", 20},
      {"\"greeting\".length", SUCCEEDED, 3, 3, 0, 0, "", 17},
      {"Width", NUMBER_LABEL, 0, 0, 0, 0, "Width", 5},
  };
  // The cases follow each other without a fresh SetUp, which would add the definitions again. That
  // "greeting" has no hint right after width.b therefore also shows that input_number clears the
  // old one.
  for (const operand_case &c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    check_operand(c);
  }

  load("calc");
  ASSERT_EQ(input_number(), NUMBER_STACK);
  // Each use makes a new stack, so the shared one must not be the latest any more.
  EXPECT_NE(last_stack_id, shared_stack);
  stack *use = stack_get(last_stack_id, 1);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(use->stack_items[0].type, ITEM_KIND_STACK);
  EXPECT_EQ(use->stack_items[0].value, shared_stack);
}

TEST_F(DefinitionOperandTest, LookupAfterAColonAndWithoutLookup) {
  input_number_expects_calculations = 0;
  // Behind a colon the name is looked up even with the expression check off. A label is put back
  // with its colon, a value replaces both, and an unknown name stays as written. The long alias is
  // cut: 253 of its 300 letters follow the colon, 254 characters in all.
  const operand_case cases[] = {
      {":width", SUCCEEDED, 300, 300, 2, 2, "", 6},
      {":alias", NUMBER_LABEL, 0, 0, 0, 0, ":target", 6},
      {":long_alias", NUMBER_LABEL, 0, 0, 0, 0, ":" + std::string(253, 'L'), 11},
      {":nothing", NUMBER_LABEL, 0, 0, 0, 0, ":nothing", 8},
  };
  for (const operand_case &c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    check_operand(c);
  }
  input_number_expects_calculations = 1;

  // The ampersand asks for the name itself, so the definition is not looked up although the
  // expression check is on again.
  input_allow_ampersand = 1;
  load("&width");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "width");
  input_allow_ampersand = 0;

  // A .FUNCTION body keeps its names for the call.
  in_function_body = 1;
  load("width");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "width");
}

TEST_F(DefinitionOperandTest, LengthOfOtherKindsIsAnError) {
  // A string is the one kind whose length can be taken; for the other three an unquoted name
  // fails. The message repeats the form that was used, .length or .length_utf8.
  const error_case cases[] = {
      {"width.length", "INPUT_NUMBER: .length of a value does not make any sense.\n"},
      {"width.length_utf8", "INPUT_NUMBER: .length_utf8 of a value does not make any sense.\n"},
      {"calc.length", "INPUT_NUMBER: .length of a pending computation does not make any sense.\n"},
      {"alias.length_utf8", "INPUT_NUMBER: .length_utf8 of an address label does not make any sense.\n"},
  };
  for (const error_case &c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(input_number(), FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }

  // A quoted name of another kind counts as 0, with a note.
  load("\"width\".length");
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_number(), SUCCEEDED);
  EXPECT_EQ(number_value, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INPUT_NUMBER: Definition \"width\" is not a string definition. .length returns 0 for that...\n");
}

}  // namespace

namespace {

TEST_F(InputNumberTest, OperatorsHandTheOperandToTheExpressionParser) {
  // An operator in the operand sends it to the expression parser, and the comma after it still
  // ends it: "1+2,r1" stops at 3. Results calculated this way have no size hint, unlike a plain 5,
  // which gives 1. An operator inside quotes does not count, so '+' is read as a character.
  const operand_case cases[] = {
      {"1+2,r1", SUCCEEDED, 3, 3, 0, 0, "", 3},
      {"-5", SUCCEEDED, -5, -5, 0, 0, "", 2},
      {"(2)*3", SUCCEEDED, 6, 6, 0, 0, "", 5},
      {"'+'", SUCCEEDED, '+', '+', 0, 0, "", 3},
      // Two operands in a row are no calculation: the first is read here.
      {"x 1+2", NUMBER_LABEL, 0, 0, 0, 0, "x", 2},
      // After a blank a colon ends the check.
      {"x :y", NUMBER_LABEL, 0, 0, 0, 0, "x", 2},
      // Operators inside braces or strings and after a comma do not count.
      {"\"a+b\"", NUMBER_STRING, 3, 0, 0, 0, "a+b", 5},
      {"x,y+1", NUMBER_LABEL, 0, 0, 0, 0, "x", 1},
  };
  for (const operand_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    load(c.text);
    check_operand(c);
  }

  load("x+1");
  ASSERT_EQ(input_number(), NUMBER_STACK);
  EXPECT_EQ(source_cursor, 3);
  stack *s = stack_get(last_stack_id, 1);
  ASSERT_NE(s, nullptr);
  // x has no value yet, so the calculation is kept for later as three items: the label, the 1 and
  // the plus.
  ASSERT_EQ(s->item_count, 3);
  EXPECT_EQ(s->stack_items[0].type, ITEM_KIND_LABEL);
  EXPECT_STREQ(s->stack_items[0].string, "x");

  float_results_wanted = 1;
  load("1+2");
  // The expression parser returns a float even for a whole result, whereas a plain "2" stays an
  // integer under the same switch.
  EXPECT_EQ(input_number(), NUMBER_FLOAT);
  EXPECT_DOUBLE_EQ(number_double, 3);

  // The check is off: the same text is a name.
  float_results_wanted = 0;
  input_number_expects_calculations = 0;
  load("x+1");
  EXPECT_EQ(input_number(), NUMBER_LABEL);
  EXPECT_STREQ(label_text, "x+1");
}

}  // namespace

namespace {

TEST_F(InputNumberTest, ErrorsReachedThroughTheSwitches) {
  // An immediate sign with nothing behind it but the next operand.
  input_allow_immediate = 1;
  // Commas before an operand are normally skipped, as in "  ,, 5", but after '#' an operand has to
  // follow directly.
  load("#,1");
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_number(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "INPUT_NUMBER: Unexpected ','!\n");
  input_allow_immediate = 0;

  input_number_return_digits_as_string = 1;
  // Digit strings have the same limit as names: 2046 characters fit and 2047 fail, with no cut and
  // warning as for quoted strings.
  load(std::string(2046, '7') + " x");
  ASSERT_EQ(input_number(), NUMBER_STRING);
  EXPECT_EQ(string_size, 2046);
  load(std::string(2047, '7'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(input_number(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INPUT_NUMBER: The string is too long (max 2047 characters allowed). Please adjust MAX_NAME_LENGTH in "
            "shared.h and recompile ZEB.\n");
}

}  // namespace
