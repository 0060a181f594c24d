/*
 * Feeds expression texts to STACK_CALCULATE and, at the end, to input_number, and checks what
 * comes out. An expression is computed at once, stored as a postfix stack for later, handed back
 * to the caller, or rejected with a message. Results arrive through globals such as number_value,
 * number_double, size_hint and last_stack_id, while the cursor tells how much text was used. The
 * fixture resets these globals before a test, and load and calculate set up the text for a single
 * expression. Tests that run several expressions reset hints and line numbers themselves where
 * these would carry over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// Puts one expression (and a line break) into the program text, as phase 1
// would see it, and runs the parser over it.
class Expressions : public ::testing::Test {
 protected:
  void SetUp() override {
    free_stacks();
    free_definitions();
    definitions_map = map_create();
    active_files.clear();
    active_files.push_back({1, 1, ""});
    size_hint = size_hint_origin = 0;
    float_results_wanted = 0;
    // Together with in_function_body this decides whether a known expression is computed or kept
    // as a template. Most tests want it computed.
    can_calculate_now = 1;
    in_function_body = 0;
    condition_mode = 0;
    options.label_deltas_enabled = 1;
    options.default_label_hint = 0;
    number_value = 0;
    number_double = 0;
  }
  void TearDown() override {
    free_stacks();
    free_definitions();
    active_files.clear();
    // The source globals point into this buffer, so they are cleared along with it and can't lead
    // a later test into freed memory.
    std::free(program);
    program = nullptr;
    source_text = nullptr;
    source_size = 0;
    source_cursor = 0;
    error_trace_pending = 0;
    can_calculate_now = 1;
    in_function_body = 0;
    condition_mode = 0;
    options.default_label_hint = 0;
  }

  // The text sits in an exactly sized buffer, so that reading past its end
  // shows up under the address sanitizer.
  void load(const std::string &expression) {
    // The appended line break is what normally ends an expression. It also means that text.size()
    // - 1 is the cursor position of an expression read to its end.
    text = expression + "\n";
    std::free(program);
    program = static_cast<char *>(std::malloc(text.size()));
    // No terminating zero is copied, so the parser has to rely on source_size or the line break to
    // know where to stop.
    std::memcpy(program, text.data(), text.size());
    source_text = program;
    source_size = static_cast<int32_t>(text.size());
    source_cursor = 0;
  }

  // Mode 0 is the ordinary calculation; mode 1 is used for text inside braces. The cursor starts
  // at 0 and the captured output replaces the previous messages, but hints, definitions and the
  // line number stay as the last call left them.
  int calculate(const std::string &expression, int mode = 0) {
    load(expression);
    cursor = 0;
    // Required by the interface but not examined. The tests read number_value and number_double
    // instead, which also carry the fraction.
    int32_t value = 0;
    testing::internal::CaptureStderr();
    int result = STACK_CALCULATE(source_text, &value, &cursor, mode);
    messages = testing::internal::GetCapturedStderr();
    return result;
  }

  // "file:line: COMPUTE_STACK: " for the fixture's position.
  static std::string at_line(int line) { return std::string(get_file_name(1)) + ":" + std::to_string(line) + ": "; }

  std::string text;
  // Owned by the fixture: load replaces it and TearDown frees it. source_text is merely a second
  // pointer to the same bytes.
  char *program = nullptr;
  int32_t cursor = 0;
  std::string messages;
};

struct computed_case {
  const char *expression;
  int result;
  int32_t value;
  double as_double;
  // A position of its own is given where the parser must stop early: "1+2 ]" stops at 4, on the
  // bracket and past the blank.
  int32_t consumed;  // -1: up to the line break
};

// Powers group from the left, so 2^3^2 is 8^2 = 64. Fractions survive until the end: 7/2*2 is 7,
// and 7/2 leaves 3.5 in number_double but 3 in number_value. A literal of 32 set bits is read as
// -1, so adding 1 gives 0. Larger results keep their low 32 bits as integer: 65536*65536+1 gives
// 1. AND binds tighter than OR, so $0F & $3C = $0C joins $F0 to make $FC.
TEST_F(Expressions, ComputesKnownExpressionsAtOnce) {
  const computed_case cases[] = {
      {"1+2*3", SUCCEEDED, 7, 7, -1},
      {"(1+2)*3", SUCCEEDED, 9, 9, -1},
      {"2^3^2", SUCCEEDED, 64, 64, -1},
      {"10-4-3", SUCCEEDED, 3, 3, -1},
      {"7/2", SUCCEEDED, 3, 3.5, -1},
      {"7/2*2", SUCCEEDED, 7, 7, -1},
      {"1 / 2", SUCCEEDED, 0, 0.5, -1},
      {"-3*2", SUCCEEDED, -6, -6, -1},
      {"-(3+1)", SUCCEEDED, -4, -4, -1},
      {"5*-2", SUCCEEDED, -10, -10, -1},
      {"2--3", SUCCEEDED, 5, 5, -1},
      {"+-3+1", SUCCEEDED, -2, -2, -1},
      {"<$1234", SUCCEEDED, 0x34, 0x34, -1},
      {">$1234", SUCCEEDED, 0x12, 0x12, -1},
      {"-<$1234", SUCCEEDED, -0x34, -0x34, -1},
      {"6~3", SUCCEEDED, 5, 5, -1},
      {"7 # -3", SUCCEEDED, 1, 1, -1},
      {"-7 # 3", SUCCEEDED, -1, -1, -1},
      {"1 << 33", SUCCEEDED, 2, 2, -1},
      {"1 << 31", SUCCEEDED, INT32_MIN, -2147483648.0, -1},
      {"-16 >> 2", SUCCEEDED, -4, -4, -1},
      {"$F0 | $0F & $3C", SUCCEEDED, 0xFC, 0xFC, -1},
      {"$FFFFFFFF", SUCCEEDED, -1, -1, -1},
      {"$FFFFFFFF+0", SUCCEEDED, -1, -1, -1},
      {"0xFFFFFFFF+1", SUCCEEDED, 0, 0, -1},
      {"0FFh+1", SUCCEEDED, 256, 256, -1},
      {"12ab+0", SUCCEEDED, 0x12AB, 0x12AB, -1},
      {"%1010+1", SUCCEEDED, 11, 11, -1},
      {"0b11+0", SUCCEEDED, 3, 3, -1},
      {"'A'+1", SUCCEEDED, 66, 66, -1},
      {"'\\n'+0", SUCCEEDED, 10, 10, -1},
      {"1.5*3", SUCCEEDED, 4, 4.5, -1},
      {"1.25", SUCCEEDED, 1, 1.25, -1},
      {"65536*65536+1", SUCCEEDED, 1, 4294967297.0, -1},
      {"3 == 3 && 2 < 1", SUCCEEDED, 0, 0, -1},
      {"1 || 0", SUCCEEDED, 1, 1, -1},
      {"2 >= 2 == 1", SUCCEEDED, 1, 1, -1},
      {"\"abc\" == \"abc\"", SUCCEEDED, 1, 1, -1},
      {"\"b\" > \"a\"", SUCCEEDED, 1, 1, -1},
      {"\"ab\" < \"abc\"", SUCCEEDED, 1, 1, -1},
      {"\"abc\".length+1", SUCCEEDED, 4, 4, -1},
      {"\"\xc3\xa9t\xc3\xa9\".length_utf8*2", SUCCEEDED, 6, 6, -1},
      {"1 (2)", SUCCEEDED, 1, 1, 2},
      {"(1)(2)", SUCCEEDED, 1, 1, 3},
      {"(1) (2)", SUCCEEDED, 1, 1, 4},
      {"1+2 (3)", SUCCEEDED, 3, 3, 4},
      {"1 abs(-3)", SUCCEEDED, 1, 1, 2},
      {"1+2, 3", SUCCEEDED, 3, 3, 3},
      {"(1+2)*3) + 4", SUCCEEDED, 9, 9, 7},
      {"1+2 ]", SUCCEEDED, 3, 3, 4},
      {"2-1 KEEP", SUCCEEDED, 1, 1, 4},
      {"(1+2) 3", SUCCEEDED, 3, 3, 6},
      {"1+2 \"s\"", SUCCEEDED, 3, 3, 4},
  };
  for (const computed_case &c : cases) {
    // A leftover result from the previous row could hide a missing store. 12345 is the value of no
    // row.
    number_value = 12345;
    int result = calculate(c.expression);
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(number_value, c.value);
    EXPECT_DOUBLE_EQ(number_double, c.as_double);
    EXPECT_EQ(cursor, c.consumed < 0 ? static_cast<int32_t>(text.size()) - 1 : c.consumed);
    EXPECT_EQ(messages, "");
  }
  EXPECT_EQ(s_stack_calculations_count, 0);  // nothing computable is stored
}

// The flag changes the result code even for whole numbers: 1+1 also returns NUMBER_FLOAT. The
// integer column of the table is not compared here.
TEST_F(Expressions, FloatResultsAreReportedWhenWanted) {
  float_results_wanted = 1;
  const computed_case cases[] = {
      {"7/2", NUMBER_FLOAT, 3, 3.5, -1},
      {"1+1", NUMBER_FLOAT, 2, 2, -1},
      {"2.5", NUMBER_FLOAT, 2, 2.5, -1},
  };
  for (const computed_case &c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(calculate(c.expression), c.result);
    EXPECT_DOUBLE_EQ(number_double, c.as_double);
  }
}

// With "#" the suffix masks the operand and sets the hint; without it only the hint is set. For x
// = $12345, x.#w is $2345 but x.w+1 is $12346. The mask belongs to the operand right before it, so
// 1+x.#b is 1 + $45 = $46, whereas (x+1).#b masks the sum $12346.
TEST_F(Expressions, DefinitionsAndSizeMasks) {
  ASSERT_EQ(add_a_new_definition("x", nullptr, DEFINITION_KIND_VALUE, 0, 0x12345), SUCCEEDED);
  struct masked {
    const char *expression;
    int32_t value;
    int32_t hint;
  } cases[] = {
      {"x.#w", 0x2345, 2},   {"x.#b", 0x45, 1},     {"x.#l", 0x12345, 3}, {"1+x.#b", 0x46, 1},
      {"(x+1).#b", 0x46, 1}, {"x.w+1", 0x12346, 2}, {"x*2", 0x2468A, 0},  {"x.#d+0", 0x12345, 4},
  };
  for (const masked &c : cases) {
    // A hint set by one expression stays until it is cleared, and the row "x*2" expects none.
    size_hint = size_hint_origin = 0;
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(calculate(c.expression), SUCCEEDED);
    EXPECT_EQ(number_value, c.value);
    EXPECT_EQ(size_hint, c.hint);
    EXPECT_EQ(size_hint_origin, c.hint == 0 ? 0 : 1);
    EXPECT_EQ(messages, "");
  }
}

TEST_F(Expressions, ConditionsComputeWhatDataDirectivesLeaveToTheLinker) {
  // A prefix "~" is the logical not, like "!".
  const computed_case cases[] = {
      {"!0", SUCCEEDED, 1, 1, -1},     {"~0", SUCCEEDED, 1, 1, -1},         {"~5", SUCCEEDED, 0, 0, -1},
      {"(~0)+1", SUCCEEDED, 2, 2, -1}, {"!(2-2) + 1", SUCCEEDED, 2, 2, -1},
  };
  for (const computed_case &c : cases) {
    SCOPED_TRACE(c.expression);
    // The same text is parsed twice. Outside a condition the logical not makes the expression a
    // stored stack although its operand is known; with condition_mode set it is computed.
    condition_mode = 0;
    ASSERT_EQ(calculate(c.expression), NUMBER_STACK);
    condition_mode = 1;
    EXPECT_EQ(calculate(c.expression), c.result);
    EXPECT_EQ(number_value, c.value);
  }
  condition_mode = 0;
  ASSERT_EQ(calculate("~0"), NUMBER_STACK);
  stack *s = stack_get(last_stack_id, 1);
  // The items are the value 0 followed by the operator. The stored code must be OP_NOT, since "~"
  // between two operands means XOR instead.
  ASSERT_EQ(s->item_count, 2);
  EXPECT_EQ(s->stack_items[1].value, OP_NOT);
}

TEST_F(Expressions, ContinuesOnTheNextLineAfterATrailingOperator) {
  EXPECT_EQ(calculate("1+\n2"), SUCCEEDED);
  EXPECT_EQ(number_value, 3);
  // Position 4 is the second line break: the first one was crossed as part of the expression, and
  // the line number of the active file went up with it.
  EXPECT_EQ(cursor, 4);
  EXPECT_EQ(active_files.back().line, 2);

  // A blank after the operator ends the expression at the line break.
  EXPECT_EQ(calculate("1+ \n2"), FAILED);
  EXPECT_EQ(messages, at_line(2) + "COMPUTE_STACK: Addition is missing an operand.\n");
  EXPECT_EQ(active_files.back().line, 2);

  // ")" does not continue.
  EXPECT_EQ(calculate("(1)\n+2"), SUCCEEDED);
  // The cursor rests on the line break behind ")", so "+2" remains unread.
  EXPECT_EQ(cursor, 3);

  // Only the line break right after the operator is crossed: an empty line
  // ends the expression, and so does the end-of-file marker that follows
  // the last line of every text.
  const struct {
    const char *expression;
    int32_t line;  // after the lines crossed
    const char *message;
  } ended[] = {
      {"1+\n\n2", 2, "COMPUTE_STACK: Addition is missing an operand.\n"},
      {"2*\n\n\n3", 2, "COMPUTE_STACK: Multiply is missing an operand.\n"},
      {"1+\n.E ", 1, "COMPUTE_STACK: Addition is missing an operand.\n"},
  };
  for (const auto &c : ended) {
    SCOPED_TRACE(c.expression);
    active_files.back().line = 1;
    EXPECT_EQ(calculate(c.expression), FAILED);
    EXPECT_EQ(messages, at_line(c.line) + c.message);
    EXPECT_EQ(active_files.back().line, c.line);
  }
}

// A lone number or label followed by something else needs no calculation. The parser declines
// without moving the cursor or printing, so the caller can read the operand from its start. A
// blank between "abs" and its parenthesis is enough to make the name an ordinary label here.
TEST_F(Expressions, ShortFormsLeaveTheOperandToTheCaller) {
  struct postponed {
    const char *expression;
    int result;
  } cases[] = {
      {"1 2", CALC_POSTPONED}, {"x", CALC_POSTPONED},   {"x y", CALC_POSTPONED},      {"--", CALC_POSTPONED},
      {"+++", CALC_POSTPONED}, {"x.b", CALC_POSTPONED}, {"abs (-3)", CALC_POSTPONED}, {"x min(1, 2)", CALC_POSTPONED},
  };
  for (const postponed &c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(calculate(c.expression), c.result);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(messages, "");
  }
  // A lone string is consumed, unlike the forms above. label_text holds it without quotes,
  // string_size counts its 4 bytes, and the cursor ends at 6, behind the closing quote.
  EXPECT_EQ(calculate("\"text\""), CALC_RESULT_STRING);
  EXPECT_STREQ(label_text, "text");
  EXPECT_EQ(string_size, 4);
  EXPECT_EQ(cursor, 6);
}

// Syntax errors found while parsing are printed without a position; errors from evaluating a
// well-formed item list carry file and line. "(1*)" belongs to the second group: it parses, and
// the missing operand shows up only in the evaluation. Several rows sit just past a limit, such as
// 33 binary digits where 32 are allowed. Character errors quote the character with its code, so
// '2' appears as 50.
TEST_F(Expressions, ReportsEveryMalformedExpression) {
  struct failing {
    std::string expression;
    std::string message;
  } cases[] = {
      {"5*-(2)", "STACK_CALCULATE: Error in computation syntax.\n"},
      {"1*/2", "STACK_CALCULATE: Error in computation syntax.\n"},
      {"#3", "STACK_CALCULATE: Syntax error. Invalid use of modulo.\n"},
      {"", "STACK_CALCULATE: Expected a calculation, label or a value, but got nothing!\n"},
      {"(1+2", "STACK_CALCULATE: Unbalanced parentheses.\n"},
      {"%" + std::string(33, '1'), "INPUT_NUMBER: Too many bits in a binary value, max is 32.\n"},
      {"%102", "INPUT_NUMBER: Got '2' (50) when expected a 0 or 1.\n"},
      {"12345678901+1", "INPUT_NUMBER: Too many digits in the integer value. Max 10 is supported.\n"},
      {"0." + std::string(25, '1'),
       "INPUT_NUMBER: Too many digits in the floating point value. Max 25 is supported.\n"},
      {"1.2.3", "INPUT_NUMBER: Syntax error.\n"},
      {"12x+1", "INPUT_NUMBER: Got 'x' (120) when expected [0-9].\n"},
      {"$12G", "INPUT_NUMBER: Got 'G' (71) when expected [0-F].\n"},
      {"'a+1", "INPUT_NUMBER: Got '+' (43) when expected \"'\".\n"},
      {"\"abc", "INPUT_NUMBER: Malformed string.\n"},
      {"\"" + std::string(2048, 'a') + "\"", "INPUT_NUMBER: Malformed string.\n"},
      {"\"abc\"+1", "STACK_CALCULATE: String \"abc\" inside a calculation doesn't make sense.\n"},
      {"1+\\@", "INPUT_NUMBER: \"\\@\" cannot be used here as we are not inside a .MACRO.\n"},
      {"1+x.#q", "INPUT_NUMBER: Unknown size hint 'q'.\n"},
      {"7 / 0", at_line(1) + "COMPUTE_STACK: Division by zero.\n"},
      {"5 # 0", at_line(1) + "COMPUTE_STACK: Modulo by zero.\n"},
      {"5 # 0.5", at_line(1) + "COMPUTE_STACK: Modulo by zero.\n"},
      {"\"a\" == 1", at_line(1) + "COMPUTE_STACK: Comparison between a string \"a\" and a number doesn't work.\n"},
      {"(1*)", at_line(1) + "COMPUTE_STACK: Multiply is missing an operand.\n"},
      {"(<)", at_line(1) + "COMPUTE_STACK: Operator 13 is missing an operand.\n"},
      {"1+" + std::string(254, '('),
       "STACK_CALCULATE: Out of stack space. Adjust MAX_STACK_CALCULATOR_ITEMS in defines.h and recompile "
       "ZEB!\n"},
  };
  for (const failing &c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(calculate(c.expression), FAILED);
    EXPECT_EQ(messages, c.message);
    // A failure leaves the cursor where it was, even if much of the text had been read.
    EXPECT_EQ(cursor, 0);
  }
  // A rejected expression must not leave a half-built stack behind in the stored ones.
  EXPECT_EQ(s_stack_calculations_count, 0);
}

// Names are matched ignoring case, and a call can be an operand of a larger expression: 1+ABS(-3)
// gives 4 and uses all 9 characters. An unknown name followed directly by a parenthesis is an
// error, not a label.
TEST_F(Expressions, FunctionNamesReachTheFunctionInterfaces) {
  EXPECT_EQ(calculate("round(-2.5)"), SUCCEEDED);
  EXPECT_EQ(number_value, -3);
  EXPECT_EQ(calculate("1+ABS(-3)"), SUCCEEDED);
  EXPECT_EQ(number_value, 4);
  EXPECT_EQ(cursor, 9);
  EXPECT_EQ(calculate("twice(21)"), FAILED);
  EXPECT_EQ(messages, "INPUT_NUMBER: Could not find function \"twice\".\n");
}

// What a stored item should be: type, value (or operator code), name, sign.
struct expected_item {
  int32_t type;
  // Holds the operator code for operators and 0 for labels and strings, whose content is in name.
  double value;
  const char *name;
  int sign;
};

// A minus directly before a label is kept in its sign, so "-x" needs one item and no operator.
expected_item L(const char *name, int sign = 0) { return {ITEM_KIND_LABEL, 0, name, sign}; }
expected_item V(double value) { return {ITEM_KIND_VALUE, value, "", 0}; }
expected_item O(int code, int sign = 0) { return {ITEM_KIND_OPERATOR, static_cast<double>(code), "", sign}; }
expected_item S(const char *text) { return {ITEM_KIND_STRING, 0, text, 0}; }

// Unknown labels prevent a result, so the stored order shows how the parser grouped the text.
// Multiplication precedes addition in 1+label*2, and a-b-c subtracts from the left. A minus before
// parentheses becomes OP_NEGATE, but before a label or "<" it is the sign of that item. "~" is
// stored as OP_NOT in front of an operand and as OP_XOR between two. A size suffix is cut off the
// name, as in "x.b", while "ns.bank" stays whole.
TEST_F(Expressions, StoresPostfixItemsOfExpressionsWithUnknownLabels) {
  struct stored {
    const char *expression;
    std::vector<expected_item> items;
  } cases[] = {
      {"label+1", {L("label"), V(1), O(OP_ADD)}},
      {"1+label*2", {V(1), L("label"), V(2), O(OP_MULTIPLY), O(OP_ADD)}},
      {"(a+b)*c", {L("a"), L("b"), O(OP_ADD), L("c"), O(OP_MULTIPLY)}},
      {"a-b-c", {L("a"), L("b"), O(OP_SUBTRACT), L("c"), O(OP_SUBTRACT)}},
      {"-(x+1)", {L("x"), V(1), O(OP_ADD), O(OP_NEGATE)}},
      {"-(x+1)*2", {L("x"), V(1), O(OP_ADD), O(OP_NEGATE), V(2), O(OP_MULTIPLY)}},
      {"-x", {L("x", 1)}},
      {"x*-y", {L("x"), L("y", 1), O(OP_MULTIPLY)}},
      {"a<b", {L("a"), L("b"), O(OP_LESS)}},
      {"<x", {L("x"), O(OP_LOW_BYTE)}},
      {">x+1", {L("x"), O(OP_HIGH_BYTE), V(1), O(OP_ADD)}},
      {"-<x", {L("x"), O(OP_LOW_BYTE, 1)}},
      {":x", {L("x"), O(OP_BANK)}},
      {"!x", {L("x"), O(OP_NOT)}},
      {"!<x", {L("x"), O(OP_LOW_BYTE), O(OP_NOT)}},
      {"~x", {L("x"), O(OP_NOT)}},
      {"x~1", {L("x"), V(1), O(OP_XOR)}},
      {"x.#w", {L("x"), V(0xFFFF), O(OP_AND)}},
      {"1+x.#b", {V(1), L("x"), V(0xFF), O(OP_AND), O(OP_ADD)}},
      {"--+1", {L("--"), V(1), O(OP_ADD)}},
      {"x && 1 || y", {L("x"), V(1), O(OP_LOGICAL_AND), L("y"), O(OP_LOGICAL_OR)}},
      {"\"abc\" == name", {S("abc"), L("name"), O(OP_EQUAL)}},
      {"x+\n1", {L("x"), V(1), O(OP_ADD)}},
      {"ns.bank+1", {L("ns.bank"), V(1), O(OP_ADD)}},
      {"x.b+1", {L("x"), V(1), O(OP_ADD)}},
      {"@child-1", {L("@child"), V(1), O(OP_SUBTRACT)}},
  };
  for (const stored &c : cases) {
    SCOPED_TRACE(c.expression);
    ASSERT_EQ(calculate(c.expression), NUMBER_STACK);
    EXPECT_EQ(messages, "");
    stack *s = stack_get(last_stack_id, 1);
    ASSERT_NE(s, nullptr);
    // Must hold before the loop, which indexes the stored items by the length of the expected
    // list.
    ASSERT_EQ(s->item_count, static_cast<int32_t>(c.items.size()));
    for (size_t k = 0; k < c.items.size(); k++) {
      const stack_item &item = s->stack_items[k];
      const expected_item &want = c.items[k];
      EXPECT_EQ(item.type, want.type) << "item " << k;
      EXPECT_EQ(item.value, want.value) << "item " << k;
      EXPECT_STREQ(item.string, want.name) << "item " << k;
      EXPECT_EQ(item.sign, want.sign) << "item " << k;
      // The mark belongs to the conversion into postfix order and must be gone from what is
      // stored.
      EXPECT_EQ(item.postfix_marked, 0) << "item " << k;
    }
    EXPECT_EQ(s->file_id, 1);
    EXPECT_EQ(s->position, 0);
    EXPECT_EQ(s->in_function_body, 0);
    EXPECT_EQ(cursor, static_cast<int32_t>(text.size()) - 1);
  }
}

TEST_F(Expressions, FunctionBodiesAreStoredAsTemplates) {
  // Both settings describe the inside of a function body. Even 1+2, which is fully known, is then
  // stored as the items 1, 2 and OP_ADD instead of being computed.
  in_function_body = 1;
  can_calculate_now = 0;
  ASSERT_EQ(calculate("1+2"), NUMBER_STACK);
  stack *s = stack_get(last_stack_id, 1);
  ASSERT_EQ(s->item_count, 3);
  EXPECT_EQ(s->in_function_body, 1);
  EXPECT_EQ(s->stack_items[2].value, OP_ADD);

  // The brace substitution computes even then.
  ASSERT_EQ(calculate("1+2}", 1), SUCCEEDED);
  // Mode 1 overrides both settings and accepts "}" as the end. The cursor stays on the brace at 3
  // for the caller to consume.
  EXPECT_EQ(number_value, 3);
  EXPECT_EQ(cursor, 3);
}

// The default applies when an expression has to be stored for an unknown label. The computed 1+1
// must leave the hint at 0, which can be seen only after the hint of the first expression has been
// cleared.
TEST_F(Expressions, UnknownLabelsGetTheDefaultWordHint) {
  options.default_label_hint = 2;
  ASSERT_EQ(calculate("x+1"), NUMBER_STACK);
  EXPECT_EQ(size_hint, 2);
  EXPECT_EQ(size_hint_origin, 1);
  size_hint = size_hint_origin = 0;
  ASSERT_EQ(calculate("1+1"), SUCCEEDED);
  EXPECT_EQ(size_hint, 0);
}

TEST_F(Expressions, StackReferencesAndStringDefinitions) {
  // A stored expression referring to a stored one computes once that is known.
  ASSERT_EQ(stack_create_value_stack(40), SUCCEEDED);
  // The definition holds the id of the stack just created, not the number 40. Evaluating
  // "pending+2" has to follow the id to reach 40 and then 42.
  ASSERT_EQ(add_a_new_definition("pending", nullptr, DEFINITION_KIND_STACK, 0, last_stack_id), SUCCEEDED);
  ASSERT_EQ(calculate("pending+2"), SUCCEEDED);
  EXPECT_EQ(number_value, 42);

  // A string definition is a text: it compares, but it does not add.
  ASSERT_EQ(add_a_new_definition("word", "abc", DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
  condition_mode = 1;
  ASSERT_EQ(calculate("word == \"abc\""), SUCCEEDED);
  EXPECT_EQ(number_value, 1);
  ASSERT_EQ(calculate("word.length*2"), SUCCEEDED);
  // The definition's text "abc" has length 3, so the product is 6. The suffix turns a text into a
  // number that may be used in arithmetic.
  EXPECT_EQ(number_value, 6);
}

// input_number works on source_cursor directly, so these positions are in the program text itself.
// It stops at the comma after 1+2*3 at position 5. For "x 1" it returns the plain label and moves
// on to the next operand at 2, where STACK_CALCULATE alone would have left the cursor at 0.
TEST_F(Expressions, InputNumberHandsExpressionsOver) {
  struct operand {
    const char *text;
    int result;
    int32_t value;
    int32_t cursor;
  } cases[] = {
      {"1+2*3, r1", SUCCEEDED, 7, 5},
      {"label+1", NUMBER_STACK, 0, 7},
      {"x 1", NUMBER_LABEL, 0, 2},
      {"\"abc\" == \"abd\"", SUCCEEDED, 0, 14},
  };
  for (const operand &c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    testing::internal::CaptureStderr();
    int result = input_number();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result, c.result);
    // Labels and stored stacks have no number yet, so the value column is compared for computed
    // results alone.
    if (result == SUCCEEDED) {
      EXPECT_EQ(number_value, c.value);
    }
    EXPECT_EQ(source_cursor, c.cursor);
  }
  // The rows after "label+1" store nothing, so last_stack_id still names its stack with the label,
  // the 1 and the addition.
  stack *s = stack_get(last_stack_id, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->item_count, 3);
}

}  // namespace
