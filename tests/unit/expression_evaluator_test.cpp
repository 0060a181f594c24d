/*
 * Runs hand-built postfix programs through compute_stack and resolve_items, without the expression
 * parser in between. Tables of items are turned into stack records by make, and run evaluates a
 * record, captures standard error and deletes the record again. The tests then compare status,
 * result and message text. Definitions, slots, registered stacks and the list of converted items
 * are global, so the fixture resets them around every test. An expression with references has to
 * be resolved first, then computed, and its items restored last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

namespace {

// Postfix programs written as items: numbers, operators (code, sign) and texts.
struct item_spec {
  // Selects which of the other fields matter. A number, an operator code and a stack id all travel
  // in value, while strings and labels use text.
  int32_t type;
  double value;
  const char *text;
  // A sign of 1 negates what the item yields: a value item of 3 counts as -3, and a low byte
  // operator on 0x1234 gives -0x34. OP_NOT disregards it.
  int sign;
};
item_spec N(double value) { return {ITEM_KIND_VALUE, value, "", 0}; }
// The operator code is stored as a double because stack items keep codes and numbers in the same
// field. Small integers convert exactly, so nothing is lost.
item_spec Op(int code, int sign = 0) { return {ITEM_KIND_OPERATOR, static_cast<double>(code), "", sign}; }
item_spec T(const char *text) { return {ITEM_KIND_STRING, 0, text, 0}; }
item_spec Lab(const char *name) { return {ITEM_KIND_LABEL, 0, name, 0}; }
// The id is known only after stack_register has run, so a referenced stack must be registered
// before the program that names it is built.
item_spec Ref(int32_t id) { return {ITEM_KIND_STACK, static_cast<double>(id), "", 0}; }

// Holds the helpers for building and evaluating programs. No source text is loaded; the position
// in error messages comes from the stack record itself.
class Evaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    free_stacks();
    free_definitions();
    definitions_map = map_create();
    active_files.clear();
    condition_mode = 0;
  }
  void TearDown() override {
    // Restoring writes the original contents back into stack items, so it has to run while the
    // stacks still exist, ahead of free_stacks.
    restore_converted_stack_items();
    free_stacks();
    free_definitions();
    error_trace_pending = 0;
    condition_mode = 0;
    // The slot table outlives a test. A slot left filled in could make a slotbase() case succeed
    // where a failure is expected.
    for (slot_record &slot : slots)
      slot = slot_record();
  }

  // A stack record holding the program, at line 9 of file 1.
  static stack *make(const std::vector<item_spec> &program) {
    // The record belongs to the caller, who either deletes it with stack_delete or registers it
    // and leaves it to free_stacks in TearDown.
    stack *s = stack_new(static_cast<int>(program.size()));
    for (size_t k = 0; k < program.size(); k++) {
      stack_item &item = s->stack_items[k];
      item.type = program[k].type;
      item.value = program[k].value;
      item.sign = static_cast<uint8_t>(program[k].sign);
      // Every item gets a string, an empty one for numbers and operators, so no item keeps
      // undefined text.
      set_item_string(&item, program[k].text);
    }
    // These two numbers are the position that compute_message expects. Changing one of them means
    // changing the other function too.
    s->file_id = 1;
    s->line_number = 9;
    return s;
  }

  // compute_stack on the program; the messages printed go to *messages.
  static int run(const std::vector<item_spec> &program, double *result, std::string *messages) {
    // A new record per call means that no cached result from an earlier run can answer. The items
    // go straight to compute_stack without resolve_items, so programs given to run must not need
    // label values or stack references looked up.
    stack *s = make(program);
    testing::internal::CaptureStderr();
    int status = compute_stack(s, s->item_count, result);
    *messages = testing::internal::GetCapturedStderr();
    // The record is released whether the evaluation succeeded or failed, so callers have nothing
    // to clean up.
    stack_delete(s);
    return status;
  }

  // Builds the complete expected line, including the line break. The name is asked from
  // get_file_name because the test doesn't fix what file 1 is called.
  static std::string compute_message(const std::string &what) {
    return std::string(get_file_name(1)) + ":9: COMPUTE_STACK: " + what + "\n";
  }
};

// Operands are listed in push order, so clamp takes value, lower bound, upper bound: 5, 1, 3 gives
// 3. Bitwise operators work on truncated integers, so 7.9 AND 3.2 is 7 AND 3, which is 3. The
// shift count wraps at 32, which makes 1 shifted left by 33 equal 2. Zero tests differ: OP_NOT
// truncates 0.5 to 0 and gives 1, while the logical or takes 0.5 as true. With operands left over,
// the bottom one is the result.
TEST_F(Evaluation, EveryOperatorOfTheTable) {
  const double pi = 3.14159265358979323846;
  struct operation {
    const char *what;
    std::vector<item_spec> program;
    double result;
  } cases[] = {
      {"add", {N(2), N(3), Op(OP_ADD)}, 5},
      {"subtract", {N(2), N(3), Op(OP_SUBTRACT)}, -1},
      {"multiply", {N(2), N(3), Op(OP_MULTIPLY)}, 6},
      {"divide", {N(1), N(4), Op(OP_DIVIDE)}, 0.25},
      {"power", {N(2), N(10), Op(OP_POWER)}, 1024},
      {"or", {N(0xF0), N(0x0F), Op(OP_OR)}, 0xFF},
      {"and truncates", {N(7.9), N(3.2), Op(OP_AND)}, 3},
      {"xor", {N(6), N(3), Op(OP_XOR)}, 5},
      {"xor of negatives", {N(-1), N(1), Op(OP_XOR)}, -2},
      {"shift left", {N(1), N(33), Op(OP_SHIFT_LEFT)}, 2},
      {"shift right keeps the sign", {N(-16), N(2), Op(OP_SHIFT_RIGHT)}, -4},
      {"modulo", {N(7), N(-3), Op(OP_MODULO)}, 1},
      {"modulo of a negative", {N(-7), N(3), Op(OP_MODULO)}, -1},
      {"less", {N(1), N(2), Op(OP_LESS)}, 1},
      {"greater", {N(1), N(2), Op(OP_GREATER)}, 0},
      {"equal", {N(0.5), N(0.5), Op(OP_EQUAL)}, 1},
      {"not equal", {N(0.5), N(0.25), Op(OP_NOT_EQUAL)}, 1},
      {"less or equal", {N(2), N(2), Op(OP_LESS_OR_EQUAL)}, 1},
      {"greater or equal", {N(1), N(2), Op(OP_GREATER_OR_EQUAL)}, 0},
      {"texts compare as unsigned bytes", {T("\xe9"), T("z"), Op(OP_GREATER)}, 1},
      {"a prefix is smaller", {T("ab"), T("abc"), Op(OP_LESS)}, 1},
      {"equal texts", {T("abc"), T("abc"), Op(OP_EQUAL)}, 1},
      {"labels compare by name", {Lab("b"), T("a"), Op(OP_GREATER)}, 1},
      {"logical or", {N(0), N(0.5), Op(OP_LOGICAL_OR)}, 1},
      {"logical and", {N(2), N(0), Op(OP_LOGICAL_AND)}, 0},
      {"not", {N(0.5), Op(OP_NOT)}, 1},
      {"not ignores the sign", {N(0), Op(OP_NOT, 1)}, 1},
      {"negate", {N(3), Op(OP_NEGATE)}, -3},
      {"low byte", {N(0x1234), Op(OP_LOW_BYTE)}, 0x34},
      {"high byte", {N(0x1234), Op(OP_HIGH_BYTE)}, 0x12},
      {"bank byte", {N(0x123456), Op(OP_BANK_BYTE)}, 0x12},
      {"low word", {N(0x123456), Op(OP_LOW_WORD)}, 0x3456},
      {"high word", {N(0x12345678), Op(OP_HIGH_WORD)}, 0x1234},
      {"paword", {N(0x1234), Op(OP_PAWORD)}, 0x1200},
      {"negated low byte", {N(0x1234), Op(OP_LOW_BYTE, 1)}, -0x34},
      {"round(2.5)", {N(2.5), Op(OP_ROUND)}, 3},
      {"round(-2.5)", {N(-2.5), Op(OP_ROUND)}, -3},
      {"round(-2.4)", {N(-2.4), Op(OP_ROUND)}, -2},
      {"ceil", {N(1.2), Op(OP_CEIL)}, 2},
      {"floor", {N(-1.2), Op(OP_FLOOR)}, -2},
      {"min", {N(3), N(2), Op(OP_MIN)}, 2},
      {"max", {N(3), N(2), Op(OP_MAX)}, 3},
      {"sqrt", {N(16), Op(OP_SQRT)}, 4},
      {"-abs(x) rides on the operator", {N(-4), Op(OP_ABS, 1)}, -4},
      {"cos", {N(0), Op(OP_COS)}, 1},
      {"sin", {N(pi / 2), Op(OP_SIN)}, 1},
      {"tan", {N(0), Op(OP_TAN)}, 0},
      {"acos", {N(1), Op(OP_ACOS)}, 0},
      {"asin", {N(1), Op(OP_ASIN)}, pi / 2},
      {"atan", {N(1), Op(OP_ATAN)}, pi / 4},
      {"atan2", {N(1), N(-1), Op(OP_ATAN2)}, 3 * pi / 4},
      {"cosh", {N(0), Op(OP_COSH)}, 1},
      {"sinh", {N(0), Op(OP_SINH)}, 0},
      {"tanh", {N(0), Op(OP_TANH)}, 0},
      {"log", {N(std::exp(2.0)), Op(OP_LOG)}, 2},
      {"log10", {N(1000), Op(OP_LOG10)}, 3},
      {"pow", {N(2), N(0.5), Op(OP_POW)}, std::sqrt(2.0)},
      {"clamp above", {N(5), N(1), N(3), Op(OP_CLAMP)}, 3},
      {"clamp below", {N(0), N(1), N(3), Op(OP_CLAMP)}, 1},
      {"clamp inside", {N(2), N(1), N(3), Op(OP_CLAMP)}, 2},
      {"sign(0)", {N(0), Op(OP_SIGN)}, 0},
      {"sign(-7)", {N(-7), Op(OP_SIGN)}, -1},
      {"negated sign", {N(7), Op(OP_SIGN, 1)}, -1},
      {"base(5)", {N(5), Op(OP_BASE)}, 5},
      {"bank(5) does nothing here", {N(5), Op(OP_BANK)}, 5},
      {"slot(5) does nothing here", {N(5), Op(OP_SLOT)}, 5},
      {"parentheses do nothing", {N(5), Op(OP_LEFT_PARENTHESIS), Op(OP_RIGHT_PARENTHESIS)}, 5},
      {"a negative value item", {{ITEM_KIND_VALUE, 3, "", 1}}, -3},
      {"the bottom value is the result", {N(1), N(2)}, 1},
      {"nothing gives 0", {}, 0},
  };
  for (const operation &c : cases) {
    // No case expects -999, so an evaluation that reports success without storing a result is
    // noticed. This matters for the empty program, whose result must be written as 0.
    double result = -999;
    std::string messages;
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run(c.program, &result, &messages), SUCCEEDED) << messages;
    // The tolerance absorbs rounding in the trigonometric and logarithmic cases. The integer cases
    // would differ by far more than 1e-12 if they were wrong.
    EXPECT_NEAR(result, c.result, 1e-12);
    EXPECT_EQ(messages, "");
  }
}

// The two zeros compare equal, so an ordinary comparison can't tell which operand came back. The
// sign bit can: it is set in -0.0, the first operand, and clear in 0.0.
TEST_F(Evaluation, MinAndMaxReturnTheFirstOperandWhenEqual) {
  for (int code : {OP_MIN, OP_MAX}) {
    // Starting at 1, whose sign bit is clear, makes the check fail if the result is left
    // unwritten.
    double result = 1;
    std::string messages;
    ASSERT_EQ(run({N(-0.0), N(0.0), Op(code)}, &result, &messages), SUCCEEDED);
    EXPECT_TRUE(std::signbit(result)) << code;
  }
}

// The operand may be a slot number or a slot name. Both forms must lead to the same record and
// yield its start address, not its index or size.
TEST_F(Evaluation, SlotBaseReadsTheSlotTable) {
  slots[2].start = 0x5000;
  slots[2].size = 0x1000;
  slots[2].name = "cart";
  double result = 0;
  std::string messages;
  ASSERT_EQ(run({N(2), Op(OP_SLOTBASE)}, &result, &messages), SUCCEEDED);
  EXPECT_EQ(result, 0x5000);
  ASSERT_EQ(run({T("cart"), Op(OP_SLOTBASE)}, &result, &messages), SUCCEEDED);
  EXPECT_EQ(result, 0x5000);
}

// The order of checks shows in the first rows: a zero on top of the stack is reported as a
// division by zero even when the other operand is missing, while a lone 1 gives the missing
// operand message. Modulo truncates first, so 0.9 counts as 0. Operators without a wording of
// their own are reported by their code. An unknown slot name is reported without a source
// position.
TEST_F(Evaluation, FailuresNameTheStacksSourceLine) {
  struct failing {
    std::vector<item_spec> program;
    std::string message;
  } cases[] = {
      {{N(7), N(0), Op(OP_DIVIDE)}, compute_message("Division by zero.")},
      {{N(0), Op(OP_DIVIDE)}, compute_message("Division by zero.")},
      {{N(1), Op(OP_DIVIDE)}, compute_message("Division is missing an operand.")},
      {{N(7), N(0.9), Op(OP_MODULO)}, compute_message("Modulo by zero.")},
      {{N(1), Op(OP_MODULO)}, compute_message("Modulo is missing an operand.")},
      {{N(1), Op(OP_ADD)}, compute_message("Addition is missing an operand.")},
      {{N(1), Op(OP_SUBTRACT)}, compute_message("Subtraction is missing an operand.")},
      {{Op(OP_MULTIPLY)}, compute_message("Multiply is missing an operand.")},
      {{N(1), Op(OP_POWER)}, compute_message("Power is missing an operand.")},
      {{N(1), Op(OP_SHIFT_LEFT)}, compute_message("Shift left is missing an operand.")},
      {{N(1), Op(OP_SHIFT_RIGHT)}, compute_message("Shift right is missing an operand.")},
      {{N(1), Op(OP_OR)}, compute_message("OR is missing an operand.")},
      {{N(1), Op(OP_AND)}, compute_message("AND is missing an operand.")},
      {{N(1), Op(OP_XOR)}, compute_message("XOR is missing an operand.")},
      {{N(1), Op(OP_LOGICAL_OR)}, compute_message("Logical or is missing an operand.")},
      {{N(1), Op(OP_LOGICAL_AND)}, compute_message("Logical and is missing an operand.")},
      {{N(1), Op(OP_CLAMP)}, compute_message("Operator 49 is missing an operand.")},
      {{Op(OP_NOT)}, compute_message("Operator 15 is missing an operand.")},
      {{N(-1), Op(OP_SQRT)}, compute_message("sqrt() needs a value that is >= 0.0, -1.000000 doesn't work!")},
      {{N(1.5), Op(OP_ACOS)}, compute_message("acos() needs a value that is [-1.0, 1.0], 1.500000 doesn't work!")},
      {{N(-2), Op(OP_ASIN)}, compute_message("asin() needs a value that is [-1.0, 1.0], -2.000000 doesn't work!")},
      {{T("a"), N(1), Op(OP_EQUAL)}, compute_message("Comparison between a string \"a\" and a number doesn't work.")},
      {{N(1), Lab("here"), Op(OP_LESS)},
       compute_message("Comparison between a string \"here\" and a number doesn't work.")},
      {{N(300), Op(OP_SLOTBASE)}, compute_message("slotbase() needs a valid slot number, got 300.")},
      {{N(3), Op(OP_SLOTBASE)}, compute_message("slotbase() needs a valid slot number, got 3.")},
      {{T("nowhere"), Op(OP_SLOTBASE)}, "STACK_CALCULATE: Cannot find SLOT \"nowhere\".\n"},
  };
  for (const failing &c : cases) {
    double result = 0;
    std::string messages;
    SCOPED_TRACE(c.message);
    EXPECT_EQ(run(c.program, &result, &messages), FAILED);
    EXPECT_EQ(messages, c.message);
  }
}

// The items spell 1 / 0, which would fail if they were evaluated. Success with 42 shows that the
// computed flag is checked before any item is looked at.
TEST_F(Evaluation, CachedResultsAreReturnedWithoutEvaluating) {
  stack *s = make({N(1), N(0), Op(OP_DIVIDE)});
  s->computed = 1;
  s->result = 42;
  double result = 0;
  EXPECT_EQ(compute_stack(s, s->item_count, &result), SUCCEEDED);
  EXPECT_EQ(result, 42);
  stack_delete(s);
}

// An answer of 0 is no error: it means the expression has to stay stored for later. Definitions
// that hold plain values count as known, whereas labels without a place, strings outside
// comparisons and operators that need the linker do not. The same OP_NOT program changes from 0 to
// 1 when condition_mode is set.
TEST_F(Evaluation, ResolveAnswersWhetherTheItemsCanBeComputedNow) {
  ASSERT_EQ(add_a_new_definition("ten", nullptr, DEFINITION_KIND_VALUE, 0, 10), SUCCEEDED);
  // The number after the kind is the length of the text: 6 for "target" here and 3 for "abc"
  // below. Value definitions pass 0 there and put their number last.
  ASSERT_EQ(add_a_new_definition("alias", "target", DEFINITION_KIND_LABEL, 6, 0), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("word", "abc", DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
  struct answer {
    const char *what;
    std::vector<item_spec> items;
    int condition;
    int computable;
  } cases[] = {
      {"numbers", {N(1), N(2), Op(OP_ADD)}, 0, 1},
      {"a value definition", {Lab("ten"), N(2), Op(OP_ADD)}, 0, 1},
      {"an unknown label", {Lab("nowhere"), N(2), Op(OP_ADD)}, 0, 0},
      {"a label alias whose label is not placed", {Lab("alias"), N(1), Op(OP_ADD)}, 0, 0},
      {"a string definition", {Lab("word"), N(1), Op(OP_ADD)}, 0, 0},
      {"a string definition compared", {Lab("word"), T("abc"), Op(OP_EQUAL)}, 0, 1},
      {"an unknown label compared", {Lab("nowhere"), N(1), Op(OP_EQUAL)}, 0, 0},
      {"not, outside conditions", {N(0), Op(OP_NOT)}, 0, 0},
      {"not, in a condition", {N(0), Op(OP_NOT)}, 1, 1},
      {"a string outside comparisons", {T("abc")}, 0, 0},
      {"bank is the linker's", {N(5), Op(OP_BANK)}, 0, 0},
      {"slot is the linker's", {N(5), Op(OP_SLOT)}, 0, 0},
      {"slotaddress is the linker's", {N(5), N(1), Op(OP_SLOTADDRESS)}, 0, 0},
      {"base is known", {N(5), Op(OP_BASE)}, 0, 1},
      {"a missing stack", {Ref(7), N(1), Op(OP_ADD)}, 0, 0},
      {"nothing", {}, 0, 1},
  };
  for (const answer &c : cases) {
    SCOPED_TRACE(c.what);
    condition_mode = c.condition;
    stack *s = make(c.items);
    // Captured to keep the test output quiet; the text is dropped and plays no part in the
    // verdict.
    testing::internal::CaptureStderr();
    EXPECT_EQ(resolve_items(s->stack_items, s->item_count), c.computable);
    testing::internal::GetCapturedStderr();
    // Resolving may have converted items of this record, so they are put back before the record is
    // deleted.
    restore_converted_stack_items();
    stack_delete(s);
    EXPECT_EQ(s_delta_counter, 0);
  }
}

TEST_F(Evaluation, ReferencedStacksAreComputedAndSingleUseOnesCached) {
  // The inner stack computes 6 * 7 = 42 and the outer one subtracts 1, giving 41. A single-use
  // stack keeps its result and its computed flag, so the product need not be worked out again.
  stack *inner = make({N(6), N(7), Op(OP_MULTIPLY)});
  inner->single_use = 1;
  ASSERT_EQ(stack_register(inner), SUCCEEDED);
  stack *outer = make({Ref(inner->id), N(1), Op(OP_SUBTRACT)});
  ASSERT_EQ(stack_register(outer), SUCCEEDED);

  // Resolving replaces the reference in the outer stack by a value item. compute_stack then works
  // on numbers alone, which is why the two calls come in this order.
  ASSERT_EQ(resolve_items(outer->stack_items, outer->item_count), 1);
  double result = 0;
  ASSERT_EQ(compute_stack(outer, outer->item_count, &result), SUCCEEDED);
  EXPECT_EQ(result, 41);
  EXPECT_EQ(inner->computed, 1);
  EXPECT_EQ(inner->result, 42);
  EXPECT_EQ(inner->in_function_body, 1);  // never written: its result is used already

  // The stored reference comes back once the expression is done.
  EXPECT_EQ(outer->stack_items[0].type, ITEM_KIND_VALUE);
  restore_converted_stack_items();
  EXPECT_EQ(outer->stack_items[0].type, ITEM_KIND_STACK);
  // The value must be the stack id again and not the 42 that stood in for it, or a later use of
  // the stored expression would refer to the wrong thing.
  EXPECT_EQ(outer->stack_items[0].value, inner->id);
}

TEST_F(Evaluation, AStackThatRefersToItselfIsNeverComputable) {
  // What ".DEFINE x x+1" leaves: x names a stack whose items name x.
  stack *s = make({Lab("x"), N(1), Op(OP_ADD)});
  // Registration comes first because it supplies the id that the definition of x stores as its
  // value.
  ASSERT_EQ(stack_register(s), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("x", nullptr, DEFINITION_KIND_STACK, 0, s->id), SUCCEEDED);
  stack *use = make({Lab("x"), N(2), Op(OP_MULTIPLY)});
  // Following x leads to a stack that names x again. The answer must be 0, reached without endless
  // recursion.
  EXPECT_EQ(resolve_items(use->stack_items, use->item_count), 0);
  stack_delete(use);
}

}  // namespace
