/*
 * Compares the exact text that console_print, report_error and print_call_trace write, and the
 * globals they leave behind. Paging tests set a small screen through options, feed key presses on
 * standard input and count how many are consumed. The trace tests fill file_registry, active_files
 * and call_stack by hand, because the trace is built from these. The column, the line and the
 * pending trace live on between calls, so the fixture resets them around every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "driver_capture.h"
#include "phase1.h"
#include "source.h"

namespace {

// The prompt ends without a line break, so in the expected texts the next output follows it
// directly.
const std::string PAUSE = "[Press enter to continue]";

struct Console : ::testing::Test {
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // Leaves file_registry alone; a test that adds records there has to remove them itself.
  static void reset() {
    options = {};
    console_column = 0;
    console_line = 0;
    error_trace_pending = 0;
    active_files.clear();
    call_stack.clear();
  }
};

}  // namespace

TEST_F(Console, PagingBreaksLongLinesAndPausesWhenTheScreenIsFull) {
  struct {
    const char *what;
    int width, height;
    std::vector<std::string> messages;
    std::string expected;
    long pauses;
    int column_after, line_after;
  } cases[] = {
      {"25 characters without a break",
       10,
       3,
       {"0123456789abcdefghijKLMNO"},
       "0123456789\nabcdefghij\n" + PAUSE + "KLMNO",
       1,
       5,
       0},
      {"a line of exactly the width keeps its own break only", 10, 5, {"0123456789\n"}, "0123456789\n", 0, 0, 1},
      {"line breaks count lines across calls", 10, 3, {"a\n", "b\n", "c\n"}, "a\nb\n" + PAUSE + "c\n", 1, 0, 1},
      {"the column carries over to the next call", 4, 10, {"ab", "cdef"}, "abcd\nef", 0, 2, 1},
      {"a break inside a message after a wrap gives an empty line", 3, 10, {"abc\ndef"}, "abc\n\ndef\n", 0, 0, 3},
      {"two pauses in one message", 80, 2, {"a\nb\nc"}, "a\n" + PAUSE + "b\n" + PAUSE + "c", 2, 1, 0},
  };
  for (const auto &c : cases) {
    // All cases run inside one test, so the fixture's own reset does not separate them.
    reset();
    options.console_pause = 1;
    options.console_width = c.width;
    options.console_height = c.height;
    // Eight key presses are more than any case needs, so the number consumed is the true number of
    // pauses.
    fed_stdin input(std::string(8, '\n'));
    captured_stream out(1);
    for (const std::string &message : c.messages)
      console_print(1, "%s", message.c_str());
    EXPECT_EQ(out.text(), c.expected) << c.what;
    EXPECT_EQ(input.consumed(), c.pauses) << c.what;
    EXPECT_EQ(console_column, c.column_after) << c.what;
    EXPECT_EQ(console_line, c.line_after) << c.what;
  }
}

TEST_F(Console, PagingOfStandardErrorPausesOnStandardOutput) {
  options.console_pause = 1;
  options.console_width = 10;
  options.console_height = 2;
  fed_stdin input("xy");
  captured_stream out(1);
  captured_stream err(2);
  console_print(0, "%s", "0123456789abc");
  EXPECT_EQ(err.text(), "0123456789\nabc");
  EXPECT_EQ(out.text(), PAUSE);
  EXPECT_EQ(input.consumed(), 1);  // one character, whatever it is
}

// The 40 lines make 4040 characters and pass whole, as do exactly 4095; of 5000 the last 905 are
// dropped.
TEST_F(Console, WithoutPagingTextIsWrittenUnchangedUpTo4095Characters) {
  std::string line(100, 'x');
  std::string long_text;
  for (int i = 0; i < 40; i++)
    long_text += line + "\n";
  std::string exact(4095, 'y');
  std::string too_long(5000, 'z');
  captured_stream out(1);
  console_print(1, "%s", long_text.c_str());
  console_print(1, "%s|%d", "a", 7);
  console_print(1, "%s", exact.c_str());
  console_print(1, "%s", too_long.c_str());
  EXPECT_EQ(out.text(), long_text + "a|7" + exact + std::string(4095, 'z'));
}

TEST_F(Console, PagingAtTheEndOfAFullBufferWritesTheRestAndStops) {
  options.console_pause = 1;
  options.console_width = 4095;
  options.console_height = 100;
  std::string too_long(5000, 'q');
  captured_stream out(1);
  console_print(1, "%s", too_long.c_str());
  EXPECT_EQ(out.text(), std::string(4095, 'q'));
  EXPECT_EQ(console_line, 1);
  EXPECT_EQ(console_column, 0);
}

TEST_F(Console, ReportErrorPrefixesEachType) {
  struct {
    // A plain int lets the table also hold 12 and -1, which get no prefix, like 0.
    int type;
    const char *expected;
  } cases[] = {
      {0, "msg 5\n"},
      {1, "LOGIC_ERROR: msg 5\n"},
      {2, "DIRECTIVE_ERROR: msg 5\n"},
      {3, "INPUT_NUMBER: msg 5\n"},
      {4, "INCLUDE_FILE: msg 5\n"},
      {5, "INCBIN_FILE: msg 5\n"},
      {6, "UNFOLD_ALIASES: msg 5\n"},
      {7, "INPUT_ERROR: msg 5\n"},
      {8, "STACK_CALCULATE: msg 5\n"},
      {9, "WARNING: msg 5\n"},
      {10, "ERROR: msg 5\n"},
      {11, "FAIL: msg 5\n"},
      {12, "msg 5\n"},
      {-1, "msg 5\n"},
  };
  options.continue_after_errors = 1;
  for (const auto &c : cases) {
    captured_stream out(1);
    captured_stream err(2);
    report_error(static_cast<error_type>(c.type), "msg %d\n", 5);
    EXPECT_EQ(err.text(), c.expected) << c.type;
    EXPECT_EQ(out.text(), "") << c.type;
  }
  EXPECT_EQ(error_trace_pending, 0);
}

// The first trace line comes from the last active file, its id 902 looked up as inc.s. The calls
// follow from newest to oldest, and only an entry with a name gets the ":OUTER()" part.
TEST_F(Console, TraceFollowsTheMessageWithContinueAndWaitsWithout) {
  file_registry.push_back({"main.s", 901, 0});
  file_registry.push_back({"inc.s", 902, 0});
  active_files.push_back({901, 10, ""});
  active_files.push_back({902, 3, ""});
  call_stack.push_back({"main.s", 10, ""});
  call_stack.push_back({"inc.s", 2, "OUTER"});
  const std::string trace =
      "  at inc.s:3\n"
      "  <- inc.s:2:OUTER()\n"
      "  <- main.s:10\n";

  options.continue_after_errors = 1;
  {
    captured_stream err(2);
    report_error(error_type::DIRECTIVE_ERROR, "x\n");
    EXPECT_EQ(err.text(), "DIRECTIVE_ERROR: x\n" + trace);
    EXPECT_EQ(error_trace_pending, 0);
  }
  // Now both messages come out without a trace and only set the pending mark.
  options.continue_after_errors = 0;
  {
    captured_stream err(2);
    report_error(error_type::WARNING, "w\n");
    report_error(error_type::ERROR, "e\n");
    EXPECT_EQ(err.text(), "WARNING: w\nERROR: e\n");
    EXPECT_EQ(error_trace_pending, 1);
  }
  {
    captured_stream err(2);
    print_call_trace();
    EXPECT_EQ(err.text(), trace);
  }
  file_registry.pop_back();
  file_registry.pop_back();
}

// A recorded call alone is not enough: with active_files empty, neither a direct request nor
// report_error prints a trace.
TEST_F(Console, NoTraceBeforeAnyFileIsOpen) {
  call_stack.push_back({"main.s", 10, ""});
  captured_stream err(2);
  print_call_trace();
  options.continue_after_errors = 1;
  report_error(error_type::NONE, "plain\n");
  EXPECT_EQ(err.text(), "plain\n");
}
