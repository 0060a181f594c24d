// The two text rewrites of names and strings: {...} substitution with its
// formats, and the macro-argument expansion driven by a test reader of the
// running invocation's arguments.
#include <cstring>
#include <string>
#include <vector>

#include "driver_capture.h"
#include "lexer_fixture.h"

namespace {

class SubstitutionTest : public LexerTest {};

// In the success table result is the exact text expected; in the failure table it is a piece of
// the printed message.
struct brace_case {
  const char *text;
  const char *result;
};

// Runs substitute_braces on a copy of text in a buffer of the given size.
int substitute(const std::string &text, std::string *result, std::string *errors, int capacity = 2048) {
  // The buffer holds at least the text and its terminator, even when the capacity under test is
  // smaller. With capacity 13 and a text of 15 characters, 16 bytes are allocated while
  // substitute_braces is told 13, so the copy below stays inside.
  std::vector<char> buffer(static_cast<size_t>(capacity) > text.size() + 1 ? capacity : text.size() + 1);
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  int32_t length = static_cast<int32_t>(text.size());
  // Both output streams are captured, so a message counts whichever one it goes to, and the
  // success tests can demand that nothing at all was printed.
  captured_stream err(2);
  captured_stream out(1);
  int rc = substitute_braces(capacity, buffer.data(), &length);
  *errors = err.text() + out.text();
  *result = std::string(buffer.data());
  if (rc == SUCCEEDED) {
    // On success the length passed by pointer has to match the rewritten text, not the original
    // one. After a failure neither is compared.
    EXPECT_EQ(length, static_cast<int32_t>(result->size()));
  }
  return rc;
}

TEST_F(SubstitutionTest, BracesAreComputedAndFormatted) {
  ASSERT_EQ(add_a_new_definition("N", nullptr, DEFINITION_KIND_VALUE, 0, 3), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("S", "text", DEFINITION_KIND_STRING, 4, 0), SUCCEEDED);
  // N is 3 here, so "{%.2X{{N}+12}}" becomes 3 + 12 = 15 and is written as 0F. The format's letter
  // picks the case of the hexadecimal digits, and its number is a minimum width filled with zeros.
  const brace_case cases[] = {
      {"{1+2}", "3"},
      {"{%.2X{255}}", "FF"},
      {"value_{%.3d{7}}", "value_007"},
      {"{%.4x{$abc}}", "0abc"},
      {"{ %.2i{N} }", "03"},
      {"{%.x{255}}", "ff"},
      {"a{N}b{N*N}c", "a3b9c"},
      {"{{1+1}*3}", "6"},             // inner braces first
      {"x{%.2X{{N}+12}}", "x0F"},     // inside a format too
      {"{\"str\"}_{S}", "str_text"},  // strings stand as they are
      {"{7.9}", "7"},                 // floats are truncated
      {"{-1}", "-1"},
      {"no braces here", "no braces here"},
  };
  for (const brace_case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string result, errors;
    EXPECT_EQ(substitute(c.text, &result, &errors), SUCCEEDED) << errors;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(errors, "");
  }
}

TEST_F(SubstitutionTest, TheWidestFormatsAreWrittenWhole) {
  std::string result, errors;
  EXPECT_EQ(substitute("{%.99d{5}}", &result, &errors), SUCCEEDED);
  // The width counts the digits of the value too: 98 zeros and the 5 make 99.
  EXPECT_EQ(result, std::string(98, '0') + "5");
  // Three digits and no letter: a decimal number of 999 digits.
  EXPECT_EQ(substitute("{%.999{5}}", &result, &errors), SUCCEEDED);
  EXPECT_EQ(result, std::string(998, '0') + "5");
}

TEST_F(SubstitutionTest, TextWithoutBracesIsLeftAloneAtAnyLength) {
  std::string long_text(3000, 'a');
  std::string result, errors;
  // The capacity is raised to 4096 because the text is longer than the default 2048. It comes back
  // unchanged, whereas a long text with a brace in it can fail, as BraceResultsMustFitTheBuffer
  // shows.
  EXPECT_EQ(substitute(long_text, &result, &errors, 4096), SUCCEEDED);
  EXPECT_EQ(result, long_text);
}

TEST_F(SubstitutionTest, BraceFailuresNameTheirFault) {
  // "{1 2}" fails as a calculation that cannot be finished at once, not as a missing brace. In
  // "{%.2X{1} x}" the inner part is complete, so there the complaint is about the character found
  // in place of the closing brace.
  const brace_case cases[] = {
      {"{unknown}", "Label \"unknown\" cannot be used in a substitution here as its value is unknown.\n"},
      {"{unknown+1}", "Postponed calculation is not suitable for substitution as we need immediate results.\n"},
      {"{%.2q{1}}", "Unsupported formatting symbol 'q'.\n"},
      {"{%.2222{1}}", "Error in formatting. Formatting string is too long?\n"},
      {"{%.2X{\"a\"}}", "Cannot use formatting with strings.\n"},
      {"{%.2X{1} x}", "The end of the substitution is missing a '}'. Got 'x' instead.\n"},
      {"{1 2}", "Postponed calculation is not suitable for substitution as we need immediate results.\n"},
      {"{(1+2) )}", "The end of the substitution is missing a '}'"},
      {"{1+2", "The end of the substitution is missing a '}'"},
  };
  for (const brace_case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string result, errors;
    EXPECT_EQ(substitute(c.text, &result, &errors), FAILED);
    // A search rather than a comparison, because some rows give just the start of the message and
    // other text may be printed around it.
    EXPECT_NE(errors.find(c.result), std::string::npos) << errors;
  }
}

TEST_F(SubstitutionTest, BraceResultsMustFitTheBuffer) {
  std::string result, errors;
  // These 2051 characters fit the 4096 passed in, so this failure pins a limit apart from the
  // caller's capacity, and its message differs from the one for a capacity that is too small.
  EXPECT_EQ(substitute(std::string(2048, 'a') + "{1}", &result, &errors, 4096), FAILED);
  EXPECT_NE(errors.find("Buffer for substitution is too small! Please submit a bug report!\n"), std::string::npos);
  // Twelve characters do not fit a buffer of ten.
  EXPECT_EQ(substitute("abcdefghij{1}", &result, &errors, 14), SUCCEEDED);
  // The result would be "abcdefghij100", 13 characters, and needs 14 bytes with its terminator,
  // one more than given. The message quotes the text as it was passed, braces included.
  EXPECT_EQ(substitute("abcdefghij{100}", &result, &errors, 13), FAILED);
  EXPECT_NE(errors.find("Cannot perform substitutions for string \"abcdefghij{100}\", buffer is too small.\n"),
            std::string::npos);
}

// The running invocation as the test sets it up.
struct test_argument {
  // Tells how the argument was read: SUCCEEDED marks an integer, and the NUMBER_ constants mark
  // strings, labels, floats and pending stack calculations.
  int32_t kind;
  double value;
  std::string text;
  int32_t immediate;
};
struct test_invocation {
  std::string macro_name;
  // Counts calls from 1, while "\@" expands to one less: 3 gives "2".
  int32_t invocation_number;
  std::vector<test_argument> arguments;
};
// Index = macro depth - 1, as in the macro runtime.
std::vector<test_invocation> invocations;

// Stands in for the macro runtime. It looks at macro_depth anew on each call, so when the depth is
// lowered the same argument number is answered from the enclosing invocation.
int test_reader(int32_t number, macro_argument_view *view) {
  if (macro_depth <= 0 || macro_depth > static_cast<int32_t>(invocations.size()))
    return FAILED;
  const test_invocation &inv = invocations[static_cast<size_t>(macro_depth - 1)];
  *view = macro_argument_view{};
  // The view borrows its strings from invocations, so its pointers hold until that vector or the
  // strings in it change.
  view->macro_name = inv.macro_name.c_str();
  view->argument_count = static_cast<int32_t>(inv.arguments.size());
  view->invocation_number = inv.invocation_number;
  // Arguments are numbered from 1. Any other number still returns SUCCEEDED with the macro's name
  // and counts but leaves the argument fields zeroed, so the caller has to compare the number with
  // argument_count itself.
  if (number >= 1 && number <= view->argument_count) {
    const test_argument &a = inv.arguments[static_cast<size_t>(number - 1)];
    view->kind = a.kind;
    view->value = a.value;
    view->text = a.text.c_str();
    view->text_length = static_cast<int32_t>(a.text.size());
    view->is_immediate = a.immediate;
  }
  return SUCCEEDED;
}

class MacroArgumentTest : public LexerTest {
 protected:
  void SetUp() override {
    LexerTest::SetUp();
    // Called as "M 5, "abc", label, #7, 2.5" for the third time.
    invocations = {{"M",
                    3,
                    {{SUCCEEDED, 5, "5", 0},
                     {NUMBER_STRING, 0, "abc", 0},
                     {NUMBER_LABEL, 0, "label", 0},
                     {SUCCEEDED, 7, "7", 1},
                     {NUMBER_FLOAT, 2.5, "2.5", 0},
                     {NUMBER_STACK, 12, "", 0},
                     {NUMBER_LABEL, 0, "value_def", 0},
                     {NUMBER_LABEL, 0, "string_def", 0}}}};
    macro_depth = 1;
  }
  void TearDown() override {
    // macro_depth is a global and outlives the test, so it is put back together with the list it
    // indexes.
    macro_depth = 0;
    invocations.clear();
    LexerTest::TearDown();
  }

  // Expands text; *errors gets what was printed.
  int expand(const std::string &text, std::string *result, std::string *errors, int *whole_kind = nullptr,
             double *whole_value = nullptr) {
    // Holds MAX_NAME_LENGTH characters and the terminator. The copy below does not check the
    // length, so the texts given to expand have to stay within that.
    char buffer[MAX_NAME_LENGTH + 1];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    captured_stream err(2);
    captured_stream out(1);
    // With the default null pointers a lone reference such as "\1" becomes text. When the pointers
    // are given, its kind and value are delivered through them instead.
    int rc = expand_macro_arguments_nested_using(test_reader, buffer, whole_kind, whole_value);
    *errors = err.text() + out.text();
    *result = buffer;
    return rc;
  }
};

struct expansion_case {
  const char *text;
  const char *result;
};

TEST_F(MacroArgumentTest, ReferencesBecomeText) {
  ASSERT_EQ(add_a_new_definition("value_def", nullptr, DEFINITION_KIND_VALUE, 0, 42), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("string_def", "hello", DEFINITION_KIND_STRING, 5, 0), SUCCEEDED);
  active_files.back().file_id = -5;  // no such file: the name stands in
  std::string file_name = get_file_name(-5);
  // "?7" takes two steps: argument 7 is the label value_def, and the definition of that name holds
  // 42. "\?" asks for the kind of an argument, but just at the start of the text; after the "a" in
  // "a\?1" it leaves a plain "?1".
  const expansion_case cases[] = {
      {"x_\\1", "x_5"},
      {"\\2_y", "abc_y"},
      {"\\1_y", "5_y"},  // not the whole text: a name
      {"\\?3", "ARG_LABEL"},
      {"\\?1", "ARG_NUMBER"},
      {"\\?2", "ARG_STRING"},
      {"\\?4", "ARG_IMMEDIATE"},
      {"\\?5", "ARG_NUMBER"},
      {"\\?6", "ARG_PENDING_CALCULATION"},
      {"a\\?1", "a?1"},  // "\?" elsewhere is a "?"
      {"l\\@", "l2"},    // the third call
      {"\\@", "2"},
      {"\\.", "M"},
      {"\\5", "2"},  // a float in a name: truncated
      {"?7", "42"},
      {"?8_x", "hello_x"},
      {"q?", "q?"},
      {"?loop", "?loop"},
      {"\\n\\t\\\"\\0\\x41\\\\", "\\n\\t\\\"\\0\\x41\\\\"},  // escapes stay for the string readers
      {"\\", "\\"},
      {"plain", "plain"},
  };
  for (const expansion_case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string result, errors;
    EXPECT_EQ(expand(c.text, &result, &errors), SUCCEEDED) << errors;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(errors, "");
  }
  std::string result, errors;
  // Kept out of the table because the expected name is whatever get_file_name returned for the
  // same id.
  EXPECT_EQ(expand("\\!", &result, &errors), SUCCEEDED);
  EXPECT_EQ(result, file_name);
}

TEST_F(MacroArgumentTest, AReferenceAloneIsTheArgumentsValue) {
  std::string result, errors;
  int kind = 0;
  double value = 0;
  EXPECT_EQ(expand("\\1", &result, &errors, &kind, &value), SUCCEEDED);
  // An integer argument is reported as SUCCEEDED, and the text comes back empty since the value
  // carries the answer.
  EXPECT_EQ(kind, SUCCEEDED);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(result, "");

  EXPECT_EQ(expand("\\6", &result, &errors, &kind, &value), SUCCEEDED);
  // The value is handed on for a pending calculation when the reference stands alone. Inside a
  // name the same argument is an error, as the "x\6" row of FailuresNameTheirFault shows.
  EXPECT_EQ(kind, NUMBER_STACK);
  EXPECT_EQ(value, 12);

  // A float is a float only where fractions are wanted.
  EXPECT_EQ(expand("\\5", &result, &errors, &kind, &value), SUCCEEDED);
  EXPECT_EQ(kind, SUCCEEDED);
  // The same reference is read before and after this switch, so the change from SUCCEEDED to
  // NUMBER_FLOAT comes from the flag alone.
  float_results_wanted = 1;
  EXPECT_EQ(expand("\\5", &result, &errors, &kind, &value), SUCCEEDED);
  EXPECT_EQ(kind, NUMBER_FLOAT);
  EXPECT_EQ(value, 2.5);

  // With more text around it the reference is text.
  EXPECT_EQ(expand("\\1_y", &result, &errors, &kind, &value), SUCCEEDED);
  EXPECT_EQ(kind, NUMBER_LABEL);
  EXPECT_EQ(result, "5_y");
  EXPECT_EQ(expand("y\\1", &result, &errors, &kind, &value), SUCCEEDED);
  EXPECT_EQ(kind, NUMBER_LABEL);
  EXPECT_EQ(result, "y5");

  // The immediate flag travels with the argument.
  operand_is_immediate = 0;
  // Argument 4 is the one set up with immediate 1. The flag was cleared just before, so the 1 has
  // to come from this call.
  EXPECT_EQ(expand("\\4", &result, &errors, &kind, &value), SUCCEEDED);
  EXPECT_EQ(operand_is_immediate, 1);
}

TEST_F(MacroArgumentTest, FailuresNameTheirFault) {
  // value_def is now a stack definition, which has no text, so "?7" fails at the conversion.
  // string_def is left undefined on purpose, and "?8" fails at the lookup.
  ASSERT_EQ(add_a_new_definition("value_def", "x", DEFINITION_KIND_STACK, 0, 3), SUCCEEDED);
  // "\9" is out of range because the invocation has eight arguments. "?1" fails since argument 1
  // is a number, not a label that could name a definition.
  const expansion_case cases[] = {
      {"\\9", "EXPAND_MACRO_ARGUMENTS: Macro \"M\" wasn't called with enough arguments, \\9 is out of range.\n"},
      {"\\?9", "EXPAND_MACRO_ARGUMENTS: Macro \"M\" wasn't called with enough arguments, \\?9 is out of range.\n"},
      {"?9", "EXPAND_MACRO_ARGUMENTS: Macro \"M\" wasn't called with enough arguments, ?9 is out of range.\n"},
      {"?1", "? can be only used to evaluate definitions.\n"},
      {"?8", "Cannot find definition for \"string_def\".\n"},
      {"?7", "The definition cannot be converted to a string.\n"},
      {"x\\6",
       "EXPAND_MACRO_ARGUMENTS: Macro argument \\6 is a pending stack calculation and cannot be expanded "
       "into a string.\n"},
      {"\\q", "EXPAND_MACRO_ARGUMENTS: Unsupported special character 'q'.\n"},
  };
  for (const expansion_case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string result, errors;
    EXPECT_EQ(expand(c.text, &result, &errors), FAILED);
    EXPECT_NE(errors.find(c.result), std::string::npos) << errors;
  }
  // The result must stay below MAX_NAME_LENGTH characters.
  invocations[0].arguments[1].text = std::string(1500, 's');
  std::string result, errors;
  // One copy of 1500 characters would fit; the second brings the total to 3000, so the length has
  // to be watched while the result grows.
  EXPECT_EQ(expand("\\2\\2", &result, &errors), FAILED);
  EXPECT_NE(errors.find("EXPAND_MACRO_ARGUMENTS: The result string is too large"), std::string::npos);
}

TEST_F(MacroArgumentTest, AnArgumentWrittenAsAReferenceResolvesInTheEnclosingCall) {
  // The outer call's first argument is 9; the inner one got the text "\1".
  invocations.insert(invocations.begin(), test_invocation{"OUTER", 1, {{SUCCEEDED, 9, "9", 0}}});
  // Inserting OUTER at the front moved M to index 1, and its third argument is the one "\3" names.
  invocations[1].arguments[2].text = "lab_\\1";
  // Makes M the running call and OUTER the one around it, as depth 2 selects index 1.
  macro_depth = 2;
  std::string result, errors;
  // "\3" gives "lab_\1", whose "\1" is then looked up one level out and finds 9. Read in M itself
  // it would be 5, giving "lab_5".
  EXPECT_EQ(expand("\\3", &result, &errors), SUCCEEDED) << errors;
  EXPECT_EQ(result, "lab_9");
  // Resolving in the outer call must not leave the depth changed, or later references would be
  // answered from the wrong invocation.
  EXPECT_EQ(macro_depth, 2);
  // Without a "\N" nothing is read again from the outer call.
  EXPECT_EQ(expand("z\\@", &result, &errors), SUCCEEDED);
  // M's third call gives 2; OUTER, called once, would have given 0.
  EXPECT_EQ(result, "z2");
}

}  // namespace
