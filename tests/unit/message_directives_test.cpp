// .ASSERT's records for the linker, .FAIL's exit status and .OUTNAME's
// refusal to name a source file.
#include <string>

#include "directives_fixture.h"

namespace {

class MessageDirectivesTest : public DirectiveTest {
 protected:
  void SetUp() override {
    DirectiveTest::SetUp();
    free_stacks();
    current_bank = 0;
    current_slot = 0;
    current_base = -1;
  }
  void TearDown() override {
    free_stacks();
    file_registry.clear();
    options.source_file_name.clear();
    options.output_file_name.clear();
    DirectiveTest::TearDown();
  }
};

// ldwarning and lderror leave the condition to the linker: the stack is
// marked as used and as an assertion, placed at the current bank, slot and
// base, named in the stream and kept in the list with action and message.
TEST_F(MessageDirectivesTest, LinkerAssertionsBecomeRecords) {
  current_bank = 2;
  current_slot = 1;
  current_base = 5;
  ASSERT_EQ(run(".ASSERT start > 2, lderror\n.ASSERT 2 + 3 == 5, LDWARNING, \"sum\"\n.ASSERT 7, ldwarning\n"),
            SUCCEEDED)
      << messages;
  ASSERT_EQ(assertion_list.size(), 3u);
  const int32_t expected_actions[] = {ASSERT_ACTION_LDERROR, ASSERT_ACTION_LDWARNING, ASSERT_ACTION_LDWARNING};
  const char *const expected_messages[] = {"", "sum", ""};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    const assertion_record &record = assertion_list[i];
    EXPECT_EQ(record.action, expected_actions[i]);
    EXPECT_EQ(record.message, expected_messages[i]);
    const stack *s = record.condition;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position, 1);
    EXPECT_EQ(s->is_assert, 1);
    EXPECT_EQ(s->bank, 2);
    EXPECT_EQ(s->slot, 1);
    EXPECT_EQ(s->base, 5);
    EXPECT_EQ(s->address, 0);
    EXPECT_NE(stream_text().find("~" + std::to_string(s->id) + " "), std::string::npos) << stream_text();
  }
  // the label condition keeps its items; known conditions become one value
  EXPECT_EQ(assertion_list[0].condition->item_count, 3);
  EXPECT_STREQ(assertion_list[0].condition->stack_items[0].string, "start");
  for (size_t i = 1; i < 3; i++) {
    const stack *s = assertion_list[i].condition;
    ASSERT_EQ(s->item_count, 1);
    EXPECT_EQ(s->stack_items[0].type, ITEM_KIND_VALUE);
    EXPECT_EQ(s->stack_items[0].value, i == 1 ? 1.0 : 7.0);
  }
}

TEST_F(MessageDirectivesTest, AssertionsCheckedNowLeaveNoRecord) {
  ASSERT_EQ(run(".ASSERT 1\n.ASSERT 0, warning\n"), SUCCEEDED);
  EXPECT_EQ(messages, "WARNING: .ASSERT failed.\n");
  EXPECT_TRUE(assertion_list.empty());
  EXPECT_EQ(s_stack_calculations_count, 0);
  // an action word longer than any action is no action
  EXPECT_EQ(run(".ASSERT 1, ldwarningldwarningldwarningldwarning\n"), FAILED);
  EXPECT_EQ(messages, "INPUT_ERROR: .ASSERT action must be one of warning, error, ldwarning or lderror.\n");
}

// The process keeps 8 bits of the status: a code whose low 8 bits are 0
// would look like success, so it ends the run with 1; 0 stays 0.
TEST_F(MessageDirectivesTest, FailStatusNeverLooksLikeSuccess) {
  struct status_case {
    const char *code;
    int status;
  };
  const status_case cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"256", 1}, {"512", 1}, {"-256", 1}, {"258", 2}};
  for (const status_case &c : cases) {
    SCOPED_TRACE(c.code);
    load(std::string(".FAIL \"no\", ") + c.code + "\n");
    ASSERT_EQ(get_next_token(), SUCCEEDED);
    EXPECT_EXIT(dispatch_directive(), testing::ExitedWithCode(c.status), "^FAIL: \"no\"\n");
  }
}

// A file that an .INCLUDE has read is a source as much as the main file.
TEST_F(MessageDirectivesTest, OutnameRefusesEverySourceReadSoFar) {
  options.source_file_name = "main.s";
  options.output_file_name = "main.o";
  file_registry.push_back(file_record{"main.s", 1, 0});
  file_registry.push_back(file_record{"inc/part.s", 2, 0});
  for (const char *name : {"main.s", "inc/part.s"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(std::string(".OUTNAME \"") + name + "\"\n"), FAILED);
    EXPECT_EQ(messages, "MAIN: Input and output files share the same name!\n");
    EXPECT_EQ(options.output_file_name, "main.o");
  }
  ASSERT_EQ(run(".OUTNAME \"inc/part.o\"\n"), SUCCEEDED) << messages;
  EXPECT_EQ(options.output_file_name, "inc/part.o");
  EXPECT_EQ(run(".OUTNAME \"a\\0b\"\n"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: .OUTNAME needs a file name string.\n");
}

}  // namespace
