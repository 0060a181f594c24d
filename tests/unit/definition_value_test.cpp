// The value part of definition lines.
#include <string>
#include <vector>

#include "expressions.h"
#include "lexer_fixture.h"

namespace {

// Runs parse_definition_value on loaded text and keeps its outputs in members, so that a test
// checks the return code first and then only the members which that code gives a meaning to.
class DefinitionValueTest : public LexerTest {
 protected:
  // Fills the outputs with marker values first, so a field the parser leaves unset does not pass
  // for a real 0 or 1.
  int parse() {
    value = -99;
    text_length = -1;
    double_value = -99;
    exported = -1;
    return parse_definition_value(&value, text, &text_length, &double_value, &exported);
  }
  // Usable only after a NUMBER_STRING result: the marker length -1 would become a huge size here.
  // Taking the length explicitly keeps zero bytes in the text.
  std::string text_result() const { return std::string(text, text_length); }

  int32_t value = 0;
  char text[DEFINITION_TEXT_CAPACITY];
  int32_t text_length = 0;
  double double_value = 0;
  int32_t exported = 0;
};

struct value_case {
  const char *line;
  int result;
  int32_t value;
  std::string text;  // for string results
  int32_t exported;
};

TEST_F(DefinitionValueTest, NumbersStringsAndLists) {
  // A number in a list becomes one byte if it fits and otherwise two, low byte first: 300 is
  // 0x012C, so it gives 2C 01. The comma in the expected "AB," is that 0x2C byte, not the
  // separator. The last text is split into two literals because \x01AB would be read as one hex
  // escape.
  const value_case cases[] = {
      {"300", SUCCEEDED, 300, "", 0},
      {"300 EXPORT", SUCCEEDED, 300, "", 1},
      {"300 export", SUCCEEDED, 300, "", 1},
      {"", NUMBER_END_OF_LINE, 0, "", 0},
      {"\"AB\"", NUMBER_STRING, 0, "AB", 0},
      {"1, 2", NUMBER_STRING, 0, std::string("\x01\x02", 2), 0},
      {"1 2", NUMBER_STRING, 0, std::string("\x01\x02", 2), 0},
      {"\"AB\", 300", NUMBER_STRING, 0, "AB,\x01", 0},
      {"300, \"AB\" EXPORT", NUMBER_STRING, 0,
       "\x2C\x01"
       "AB",
       1},
  };
  for (const value_case &c : cases) {
    SCOPED_TRACE(c.line);
    // GoogleTest runs SetUp once per test, so each pass calls it again to restart the cursor and
    // line count checked below.
    SetUp();
    load(std::string(c.line) + "\nnext");
    EXPECT_EQ(parse(), c.result);
    EXPECT_EQ(exported, c.exported);
    if (c.result == SUCCEEDED) {
      EXPECT_EQ(value, c.value);
    }
    if (c.result == NUMBER_STRING) {
      EXPECT_EQ(text_result(), c.text);
    }
    // The line's break is behind the cursor and counted.
    EXPECT_EQ(source_cursor, static_cast<int32_t>(strlen(c.line)) + 1);
    EXPECT_EQ(lines_counted(), 1);
  }
}

TEST_F(DefinitionValueTest, FloatsWhenTheCallerWantsThem) {
  float_results_wanted = 1;
  load("1.5");
  EXPECT_EQ(parse(), NUMBER_FLOAT);
  // The integer output still gets the whole part, 1, beside the exact 1.5.
  EXPECT_EQ(value, 1);
  EXPECT_DOUBLE_EQ(double_value, 1.5);
}

TEST_F(DefinitionValueTest, ALabelBecomesADefinitionStack) {
  for (const char *line : {"target", "target EXPORT"}) {
    SCOPED_TRACE(line);
    SetUp();
    load(line);
    ASSERT_EQ(parse(), NUMBER_STACK);
    EXPECT_EQ(exported, strchr(line, ' ') != nullptr ? 1 : 0);
    // For this result value holds a stack id, not a number.
    EXPECT_EQ(value, last_stack_id);
    stack *s = stack_get(value, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position, 0);
    ASSERT_EQ(s->item_count, 1);
    EXPECT_EQ(s->stack_items[0].type, ITEM_KIND_LABEL);
    EXPECT_STREQ(s->stack_items[0].string, "target");
    EXPECT_EQ(lines_counted(), 1);
  }
}

TEST_F(DefinitionValueTest, ComputationsCannotJoinAList) {
  struct list_case {
    const char *line;
    const char *message;
  };
  // A calculation first cannot be followed by more; a label or calculation
  // after the first operand is no list item.
  const list_case cases[] = {
      {"target 1", "DIRECTIVE_ERROR: A computation cannot be output as a string.\n"},
      {"target EXPORT 1", "DIRECTIVE_ERROR: A computation cannot be output as a string.\n"},
      {"1, target", "DIRECTIVE_ERROR: Could not parse the definition data.\n"},
      {"\"abc\" 1 target", "DIRECTIVE_ERROR: Could not parse the definition data.\n"},
      {"1, target + 1", "DIRECTIVE_ERROR: Could not parse the definition data.\n"},
  };
  for (const list_case &c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    load(c.line);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(), FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST_F(DefinitionValueTest, TheTextLimitIs4098Bytes) {
  // Two full strings and three words reach exactly 4098 bytes.
  std::string part = "\"" + std::string(2046, 'a') + "\"";
  // 2 * 2046 letters make 4092 bytes, and 300 takes two bytes three times: 4092 + 6 = 4098.
  std::string line = part + "," + part + ",300,300,300";
  load(line);
  ASSERT_EQ(parse(), NUMBER_STRING);
  EXPECT_EQ(text_length, 4098);
  // The terminator is extra, so the buffer must hold at least 4099 bytes.
  EXPECT_EQ(text[4098], '\0');

  // The first line is one byte over; the second crosses the limit inside its third string, as 3 *
  // 2046 = 6138.
  for (const std::string &over : {line + ",1", part + "," + part + "," + part}) {
    SCOPED_TRACE(over.size());
    SetUp();
    load(over);
    testing::internal::CaptureStderr();
    EXPECT_EQ(parse(), FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "INPUT_ERROR: The definition string is too long. Increase MAX_NAME_LENGTH in shared.h and recompile "
              "ZEB.\n");
  }
}

TEST_F(DefinitionValueTest, OperandErrorsArePassedOn) {
  // The 1 comes first and is fine, then the 11-digit number fails; the number reader's message
  // must come out alone, with none added.
  load("1, 12345678901");
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INPUT_NUMBER: Too many digits in the integer value. Max 10 is supported.\n");
}

}  // namespace

namespace {

TEST_F(DefinitionValueTest, CalculationsAndNegativeNumbers) {
  load("-1,0");
  ASSERT_EQ(parse(), NUMBER_STRING);
  // -1 is stored as FF and 0 as 00, so the length must be given to compare both.
  EXPECT_EQ(text_result(), std::string("\xFF\x00", 2));

  load("target +1");
  ASSERT_EQ(parse(), NUMBER_STACK);
  EXPECT_EQ(exported, 0);
  EXPECT_EQ(value, last_stack_id);
  stack *s = stack_get(value, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->position, 0);

  // The calculation ends before the keyword, which marks the export.
  for (const char *line : {"target+1 EXPORT", "target + 1 EXPORT"}) {
    SCOPED_TRACE(line);
    load(line);
    ASSERT_EQ(parse(), NUMBER_STACK);
    EXPECT_EQ(exported, 1);
    stack *exported_stack = stack_get(value, 1);
    ASSERT_NE(exported_stack, nullptr);
    // Postfix order: the label, the number 1, then the operator.
    ASSERT_EQ(exported_stack->item_count, 3);
    EXPECT_STREQ(exported_stack->stack_items[0].string, "target");
    EXPECT_EQ(exported_stack->stack_items[1].value, 1);
    EXPECT_EQ(exported_stack->stack_items[2].type, ITEM_KIND_OPERATOR);
  }

  load("target +1,2");
  testing::internal::CaptureStderr();
  EXPECT_EQ(parse(), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DIRECTIVE_ERROR: A computation cannot be output as a string.\n");
}

}  // namespace
