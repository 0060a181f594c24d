// The definition, keyboard-input and array directives: what they leave in
// the definitions table, the export list, the stream and standard input.
#include <cstdint>
#include <string>

#include "directives_fixture.h"

namespace {

class DefinitionDirectivesTest : public DirectiveTest {
 protected:
  void SetUp() override {
    DirectiveTest::SetUp();
    free_definitions();
    free_stacks();
    definitions_map = map_create();
  }
  void TearDown() override {
    free_stacks();
    DirectiveTest::TearDown();
  }

  static double value_of(const char *name) {
    const definition *d = find_definition(name);
    EXPECT_NE(d, nullptr) << name;
    return d != nullptr ? d->value : -999999;
  }
};

// Every directive that reads a whole line of operands counts its line
// break: the next line's messages and line marks stay right.
TEST_F(DefinitionDirectivesTest, LineBreaksAreCountedOnce) {
  const char *const lines[] = {
      ".DEFINE A 1",  ".DEFINE B",     ".REDEFINE A 2 EXPORT", ".UNDEFINE A, B",
      ".EXPORT X, Y", ".ARRAYDEF T 4", ".ARRAYIN T 0 1 2 3",   ".ENUMID 0 STEP 2 EXPORT",
  };
  std::string text;
  for (const char *line : lines)
    text += std::string(line) + "\n";
  ASSERT_EQ(run(text), SUCCEEDED) << messages;
  EXPECT_EQ(lines_counted(), 8 + 3);  // the fixture's three trailing line breaks
}

TEST_F(DefinitionDirectivesTest, RedefineKeepsOneRecordAndExportsOnce) {
  ASSERT_EQ(run(".DEFINE S \"text\" EXPORT\n.REDEFINE S 5 EXPORT\n.REDEF S later + 1\n"), SUCCEEDED);
  EXPECT_EQ(messages, "WARNING: \"S\" was .EXPORTed for the second time.\n");
  const definition *d = find_definition("S");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kind, DEFINITION_KIND_STACK);
  EXPECT_EQ(d->text, nullptr);
  EXPECT_EQ(string_definition_count, 0);
  EXPECT_EQ(export_list, std::vector<std::string>{"S"});
}

TEST_F(DefinitionDirectivesTest, UndefineAndExportNameLists) {
  ASSERT_EQ(run(".DEFINE A 1\n.DEFINE C 3\n.UNDEF A B, C\n.EXPORT P Q, P\n"), SUCCEEDED);
  EXPECT_EQ(messages,
            "WARNING: Could not .UNDEF \"B\".\n"
            "WARNING: \"P\" was .EXPORTed for the second time.\n");
  EXPECT_EQ(find_definition("A"), nullptr);
  EXPECT_EQ(find_definition("C"), nullptr);
  EXPECT_EQ(export_list, (std::vector<std::string>{"P", "Q"}));
}

TEST_F(DefinitionDirectivesTest, EnumidWrapsAtThirtyTwoBits) {
  ASSERT_EQ(run(".ENUMID $7FFFFFFF STEP 1 EXPORT\n.ENUMID A\n.ENUMID B\n.ENUMID 5\n.ENUMID C\n"), SUCCEEDED)
      << messages;
  EXPECT_EQ(value_of("A"), 2147483647.0);
  EXPECT_EQ(value_of("B"), -2147483648.0);
  EXPECT_EQ(value_of("C"), 5.0);
  // a new start value without EXPORT ends the exporting
  EXPECT_EQ(export_list, (std::vector<std::string>{"A", "B"}));
}

// The built-in name is refused before standard input is touched, and each
// .INPUT takes exactly one line, however long.
TEST_F(DefinitionDirectivesTest, InputReadsOneLineAndRefusesBuiltinsFirst) {
  {
    fed_stdin input("5\n");
    EXPECT_EQ(run(".INPUT nargs\n"), FAILED);
    EXPECT_EQ(messages, "DIRECTIVE_ERROR: \"nargs\" is a reserved definition label and is not user definable.\n");
    EXPECT_EQ(input.consumed(), 0);
    EXPECT_EQ(find_definition("nargs"), nullptr);
  }
  {
    const std::string long_line(400, 'z');
    fed_stdin input(long_line + "\n$ff\n%11\nrest");
    ASSERT_EQ(run(".INPUT L\n.INPUT H\n"), SUCCEEDED) << messages;
    EXPECT_EQ(input.consumed(), static_cast<long>(long_line.size() + 1 + 4));
    const definition *l = find_definition("L");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->kind, DEFINITION_KIND_STRING);
    EXPECT_EQ(l->text_length, 253);
    EXPECT_EQ(value_of("H"), 255.0);
  }
}

TEST_F(DefinitionDirectivesTest, InputNumbersAreThirtyTwoBitPatterns) {
  fed_stdin input("$FFFFFFFF\n%\n00012\n1 2\n");
  ASSERT_EQ(run(".INPUT A\n.INPUT B\n.INPUT C\n.INPUT D\n"), SUCCEEDED) << messages;
  EXPECT_EQ(value_of("A"), -1.0);
  EXPECT_EQ(find_definition("B")->kind, DEFINITION_KIND_STRING);  // "%" without digits
  EXPECT_EQ(value_of("C"), 12.0);
  EXPECT_EQ(find_definition("D")->kind, DEFINITION_KIND_STRING);
}

// Elements written past the end grow the array; an index at the top of
// the 32-bit range cannot be grown to and is refused, not wrapped.
TEST_F(DefinitionDirectivesTest, ArraysGrowAndRefuseWhatTheyCannotHold) {
  ASSERT_EQ(run(".ARRAYDEF T 1\n.ARRAYIN T 1000000 9 8\n.ARRAYOUT T 1000001 X\n.ARRAYOUT T 999999 Y\n"), SUCCEEDED)
      << messages;
  EXPECT_EQ(value_of("X"), 8.0);
  EXPECT_EQ(value_of("Y"), 0.0);
  EXPECT_EQ(run(".ARRAYDEF U 1\n.ARRAYIN U $7FFFFFFF 1\n"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: Out of memory resizing the array.\n");
}

TEST_F(DefinitionDirectivesTest, ArrayDataCommandsAndWidths) {
  ASSERT_EQ(run(".ARRAYDEF T 4\n.ARRAYIN T 65, -128, 255\n.ARRAYIN T 0, -32768\n"
                ".ARRAYDB T \"AB\"\n.ARRAYDW T 0\n.ARRAYDL T 1\n.ARRAYDD T 0\n"),
            SUCCEEDED)
      << messages;
  const std::string stream = stream_text();
  EXPECT_NE(stream.find("d-128 d255 "), std::string::npos) << stream;
  EXPECT_NE(stream.find("y-32768 "), std::string::npos) << stream;
  EXPECT_NE(stream.find("z0 "), std::string::npos) << stream;
  EXPECT_NE(stream.find("u-32768 "), std::string::npos) << stream;
  EXPECT_EQ(run(".ARRAYDEF V 4\n.ARRAYIN V 0, -129\n.ARRAYDB V 0\n"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: The value (-129) in the array (index 0) is out of 8-bit range!\n");
}

}  // namespace
