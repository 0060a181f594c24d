// Built-in functions where phase 1's state decides: a call inside a
// substitution's own buffer, the latest label, conditions asking the label
// map for bank/slot/base, state queries in function bodies, macro lookups
// and the line breaks an argument list passes.
#include <gtest/gtest.h>

#include <string>

#include "directives_fixture.h"

namespace {

class BuiltinFunctions : public DirectiveTest {
 protected:
  void SetUp() override {
    DirectiveTest::SetUp();
    free_user_functions();
    free_stacks();
    free_data_stream_parser();
    definitions_map = map_create();
    can_calculate_now = 1;
    condition_mode = 0;
    options.label_deltas_enabled = 1;
    allow_label_address_lookup = 1;
    current_alignment = 1;
  }
  void TearDown() override {
    phase_1_running = 0;
    if (data_stream_file != nullptr)
      std::fclose(data_stream_file);
    data_stream_file = nullptr;
    free_data_stream_parser();
    free_user_functions();
    free_stacks();
    free_macro_records();
    condition_mode = 0;
    in_function_body = 0;
    can_calculate_now = 1;
    DirectiveTest::TearDown();
  }

  // Loads the expression as the program text and evaluates it from offset 0. The local value is
  // dropped: callers look at number_value, label_text or the stack under last_stack_id, depending
  // on the returned result kind.
  int calculate(const std::string &expression, int mode = 0) {
    load(expression);
    cursor = 0;
    int32_t value = 0;
    captured_stream errors(2);
    int result = STACK_CALCULATE(source_text, &value, &cursor, mode);
    messages = errors.text();
    return result;
  }

  // Offset at which the last calculate call stopped reading.
  int32_t cursor = 0;
};

TEST_F(BuiltinFunctions, ASubstitutionBufferIsReadByTheFunctionReaders) {
  ASSERT_EQ(run(".FUNCTION twice(x) x*2\n"), SUCCEEDED) << messages;
  load("unrelated program text\n");
  char *program = source_text;
  const int32_t program_size = source_size;
  // A position other than 0 makes both a reset and a stray advance of the program's cursor visible
  // after the call.
  source_cursor = 5;
  struct sub {
    const char *buffer;  // as the brace substitution hands it over
    int result;
    int32_t value;
    // Counts the characters before the closing brace, which is not consumed: "min(3,4)" is 8 long.
    // In the second case min gives 5, twice makes it 10 and +1 gives 11, after 18 characters.
    int32_t consumed;
  } cases[] = {
      {"min(3,4)}", SUCCEEDED, 3, 8},
      {"twice(min(5, 6))+1}", SUCCEEDED, 11, 18},
      {"right(1, \"xyz\") == \"z\"}", SUCCEEDED, 1, 22},
      {"abs( )}", FAILED, 0, 0},
  };
  for (const sub &c : cases) {
    SCOPED_TRACE(c.buffer);
    std::string buffer = c.buffer;
    int32_t value = 0, consumed = 0;
    captured_stream errors(2);
    EXPECT_EQ(STACK_CALCULATE(buffer.c_str(), &value, &consumed, 1), c.result);
    messages = errors.text();
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(consumed, c.consumed);
    // The program text is the source again afterwards.
    EXPECT_EQ(source_text, program);
    EXPECT_EQ(source_size, program_size);
    EXPECT_EQ(source_cursor, 5);
  }
  // Each pass overwrites messages, so this is the text of the last case, the failing one.
  EXPECT_EQ(messages, "STACK_CALCULATE: abs(a) is missing argument 1!\n");
}

TEST_F(BuiltinFunctions, TheLatestLabelIsALabelOrNothing) {
  latest_label[0] = 0;
  ASSERT_EQ(calculate("get(\"label.latest\")"), CALC_RESULT_STRING);
  EXPECT_STREQ(label_text, "");
  std::strcpy(latest_label, "start");
  ASSERT_EQ(calculate("get(\"LABEL.LATEST\")"), CALC_RESULT_LABEL);
  EXPECT_STREQ(label_text, "start");
  // The label's address is not known yet, so the sum cannot become a number. It stays as a stack
  // of three items: the label, the 1 and the plus.
  ASSERT_EQ(calculate("get(\"label.latest\")+1"), NUMBER_STACK);
  const stack *s = stack_get(last_stack_id, 1);
  ASSERT_EQ(s->item_count, 3);
  EXPECT_STREQ(s->stack_items[0].string, "start");
  // A value definition of that name is its value.
  ASSERT_EQ(add_a_new_definition("start", nullptr, DEFINITION_KIND_VALUE, 0, 9), SUCCEEDED);
  ASSERT_EQ(calculate("get(\"label.latest\")"), SUCCEEDED);
  EXPECT_EQ(number_value, 9);
  // The SetUp and TearDown overrides above do not touch latest_label, so it is emptied here.
  latest_label[0] = 0;
}

TEST_F(BuiltinFunctions, ConditionsAskTheLabelMapForBankSlotAndBase) {
  data_stream_file = std::fopen("/dev/null", "r");
  phase_1_running = 1;
  data_stream.clear();
  EXPECT_EQ(stream_append_text("B3 1 b4 Lfar "), SUCCEEDED);
  struct query {
    const char *expression;
    int32_t value;
  } cases[] = {
      {"bank(far)", 3}, {"bankbyte(far)", 7}, {"slot(far)", 1}, {"base(far)", 4}, {"bank(far)+slot(far)*10", 13},
  };
  condition_mode = 1;
  for (const query &c : cases) {
    SCOPED_TRACE(c.expression);
    ASSERT_EQ(calculate(c.expression), SUCCEEDED) << messages;
    EXPECT_EQ(number_value, c.value);
  }
  EXPECT_EQ(calculate("bank(nowhere)"), FAILED);
  EXPECT_EQ(messages, "STACK_CALCULATE: Cannot find label \"nowhere\"!\n");
  // Outside conditions the operator waits for the linker.
  condition_mode = 0;
  ASSERT_EQ(calculate("bank(far)"), NUMBER_STACK);
  const stack *s = stack_get(last_stack_id, 1);
  ASSERT_EQ(s->item_count, 2);
  EXPECT_STREQ(s->stack_items[0].string, "far");
  EXPECT_EQ(s->stack_items[1].type, ITEM_KIND_OPERATOR);
  EXPECT_EQ(s->stack_items[1].value, OP_BANK);
}

TEST_F(BuiltinFunctions, FunctionBodiesKeepStateQueries) {
  // With these two settings align() is stored as a query item instead of being replaced by the
  // current alignment of 1, giving three items: the query, the 2 and the multiplication.
  in_function_body = 1;
  can_calculate_now = 0;
  ASSERT_EQ(calculate("align()*2"), NUMBER_STACK);
  const stack *s = stack_get(last_stack_id, 1);
  ASSERT_EQ(s->item_count, 3);
  EXPECT_EQ(s->stack_items[0].type, ITEM_KIND_STATE_QUERY);
  EXPECT_EQ(s->stack_items[0].value, STATE_QUERY_ALIGN);
  // The query is still answered once, so the other processors' ones fail.
  EXPECT_EQ(calculate("adl()+1"), FAILED);
  EXPECT_EQ(messages, "INPUT_NUMBER: adl() is only supported by ZEB-eZ80.\n");
  // Back to ordinary evaluation, where a query for another processor is refused too.
  in_function_body = 0;
  can_calculate_now = 1;
  EXPECT_EQ(calculate("index()"), FAILED);
  EXPECT_EQ(messages, "INPUT_NUMBER: index() is only supported by ZEB-65816.\n");
}

TEST_F(BuiltinFunctions, DefinedMacroLooksUnderTheNamespaceThenAsWritten) {
  ASSERT_EQ(run(".MACRO mac\n.ENDM\n.MACRO lib.mac\n.ENDM\n.MACRO ns.local\n.ENDM\n"), SUCCEEDED) << messages;
  struct lookup {
    const char *name_space;
    const char *expression;
    int32_t value;
  } cases[] = {
      {"", "definedmacro(mac)", 1},     {"", "definedmacro(\"lib.mac\")", 1}, {"", "definedmacro(other)", 0},
      {"ns", "definedmacro(local)", 1}, {"ns", "definedmacro(mac)", 0},       {"ns", "definedmacro(lib.mac)", 1},
      {"", "definedmacro(MAC)", 0},
  };
  for (const lookup &c : cases) {
    SCOPED_TRACE(c.expression);
    active_files.back().name_space = c.name_space;
    ASSERT_EQ(calculate(c.expression), SUCCEEDED) << messages;
    EXPECT_EQ(number_value, c.value);
  }
}

TEST_F(BuiltinFunctions, ArgumentListsPassLineBreaks) {
  // The value 9 is limited to the range 1 to 5, giving 5, and + 1 makes 6. The three line breaks
  // inside the parentheses must still be counted, or later line numbers would drift.
  ASSERT_EQ(calculate("clamp(\n9,\n1,\n 5) + 1"), SUCCEEDED) << messages;
  EXPECT_EQ(number_value, 6);
  EXPECT_EQ(lines_counted(), 3);
  EXPECT_EQ(cursor, static_cast<int32_t>(std::strlen("clamp(\n9,\n1,\n 5) + 1")));
}

TEST_F(BuiltinFunctions, TextArgumentsMayBeNumbersAsWritten) {
  struct text_case {
    const char *expression;
    int32_t value;
  } cases[] = {
      {"xmatch(0012, \"0012\")", 1},
      {"tcount(1.5)", 1},
      {"match($1F, 7)", 1},
      {"tcount(\"a<=b != c\")", 5},
      {"tcount(\"say \\\"hi there\\\" now\")", 3},
  };
  // An unquoted number keeps its spelling, so 0012 equals the text "0012" with its leading zeros,
  // and 1.5 is one token. "a<=b != c" splits into a, <=, b, != and c, while the escaped quotes
  // hold "hi there" together as one token of three.
  for (const text_case &c : cases) {
    SCOPED_TRACE(c.expression);
    ASSERT_EQ(calculate(c.expression), SUCCEEDED) << messages;
    EXPECT_EQ(number_value, c.value);
  }
}

}  // namespace
