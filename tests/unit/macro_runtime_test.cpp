// The macro runtime on small sources: what a running call shows of its
// arguments, how an include's splice moves the saved positions, and the
// limit on nested calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

// The handlers these tests drive directly.
int directive_macro(int mode);
int directive_rept(int mode);
int directive_endr(int mode);

namespace {

struct MacroRuntime : ::testing::Test {
  std::string path = ::testing::TempDir() + "macro_runtime_" + std::to_string(getpid()) + ".s";

  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    std::remove(path.c_str());
  }

  static void reset() {
    free_macro_runtime();
    free_macro_records();
    free_repetitions();
    data_stream.clear();
    free_source_tables();
    free_definitions();
    free_stacks();
    options.continue_after_errors = 0;
    options.output_kind = OUTPUT_KIND_OBJECT;
  }

  // Loads the text as the main file, without running phase 1.
  bool load(const std::string &text) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
      return false;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    int32_t inserted = 0;
    return include_file(path.c_str(), &inserted, nullptr, 1) == SUCCEEDED;
  }

  int run(const std::string &text) { return load(text) ? phase_1() : -1; }

  // Reads tokens up to and with the next one that is token (the main
  // file's start marker is carried out on the way).
  void read_through(const char *token) {
    for (int i = 0; i < 100; i++) {
      ASSERT_EQ(get_next_token(), SUCCEEDED);
      if (std::strcmp(token_buffer, ".CHANGEFILE") == 0) {
        ASSERT_EQ(process_changefile_marker(), SUCCEEDED);
      }
      if (std::strcmp(token_buffer, token) == 0)
        return;
    }
    FAIL() << token;
  }
};

TEST_F(MacroRuntime, ArgumentViewShowsEveryArgumentAsTheCallGaveIt) {
  ASSERT_TRUE(load(" .MACRO M\n .ENDM\n M 5, \"abc\", later, #3, 1.5, later+1\n"));
  read_through(".MACRO");
  ASSERT_EQ(directive_macro(0), SUCCEEDED);
  read_through("M");
  macro_record *macro = nullptr;
  ASSERT_EQ(find_macro(token_buffer, 1, &macro), SUCCEEDED);
  ASSERT_NE(macro, nullptr);
  const int32_t arguments_at = source_cursor + 1;
  ASSERT_EQ(call_macro(macro), SUCCEEDED);
  ASSERT_EQ(macro_depth, 1);
  EXPECT_EQ(source_cursor, macro->body_start);

  macro_argument_view view;
  ASSERT_EQ(get_macro_argument(0, &view), SUCCEEDED);
  EXPECT_STREQ(view.macro_name, "M");
  EXPECT_EQ(view.argument_count, 6);
  EXPECT_EQ(view.invocation_number, 1);
  EXPECT_EQ(view.kind, 0);

  struct expected {
    int kind;
    double value;
    const char *text;
    int immediate;
    int32_t offset;  // from the first argument
  };
  const expected arguments[] = {
      // (the loader has taken the blanks after the commas out)
      {SUCCEEDED, 5, "5", 0, 0},   {NUMBER_STRING, 0, "abc", 0, 2},   {NUMBER_LABEL, 0, "later", 0, 8},
      {SUCCEEDED, 3, "#3", 1, 14}, {NUMBER_FLOAT, 1.5, "1.5", 0, 17},
  };
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i + 1);
    ASSERT_EQ(get_macro_argument(i + 1, &view), SUCCEEDED);
    EXPECT_EQ(view.kind, arguments[i].kind);
    EXPECT_EQ(view.value, arguments[i].value);
    EXPECT_EQ(std::string(view.text, view.text_length), arguments[i].text);
    EXPECT_EQ(view.is_immediate, arguments[i].immediate);
    EXPECT_EQ(view.source_position, arguments_at + arguments[i].offset);
  }
  ASSERT_EQ(get_macro_argument(6, &view), SUCCEEDED);
  EXPECT_EQ(view.kind, NUMBER_STACK);
  EXPECT_NE(stack_get(static_cast<int32_t>(view.value), 0), nullptr);
  EXPECT_EQ(std::string(view.text), "later+1");

  EXPECT_STREQ(active_macro_name(), "M");
  const definition *nargs = find_definition("NARGS");
  ASSERT_NE(nargs, nullptr);
  EXPECT_EQ(nargs->value, 6);
  ASSERT_EQ(end_macro_call(), SUCCEEDED);
  EXPECT_EQ(macro_depth, 0);
  EXPECT_EQ(get_macro_argument(0, &view), FAILED);
  EXPECT_EQ(find_definition("NARGS"), nullptr);
  EXPECT_EQ(active_macro_name(), nullptr);
}

TEST_F(MacroRuntime, SplicedTextMovesTheSavedPositionsAtOrAfterIt) {
  // M runs and a repetition runs inside it; BEFORE lies before the splice
  // point and AFTER behind it.
  ASSERT_TRUE(load(" .MACRO BEFORE\n .ENDM\n .MACRO M\n .REPT 2\n NOP\n .ENDR\n .ENDM\n M 7\n .MACRO AFTER\n .ENDM\n"));
  read_through(".MACRO");
  ASSERT_EQ(directive_macro(0), SUCCEEDED);
  read_through(".MACRO");
  ASSERT_EQ(directive_macro(0), SUCCEEDED);
  read_through("M");
  macro_record *m = find_macro_by_name("M");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(call_macro(m), SUCCEEDED);
  const int32_t return_index = static_cast<int32_t>(std::strstr(source_text, "M 7") - source_text) + 3;
  read_through(".REPT");
  ASSERT_EQ(directive_rept(0), SUCCEEDED);
  const int32_t rept_restart = static_cast<int32_t>(std::strstr(source_text, ".REPT") - source_text) + 5;

  macro_argument_view view;
  ASSERT_EQ(get_macro_argument(1, &view), SUCCEEDED);
  const int32_t argument_at = view.source_position;
  const int32_t before_body = find_macro_by_name("BEFORE")->body_start;
  const int32_t m_body = m->body_start;

  // A splice in the repetition's body (behind its restart point) moves the
  // call's return point and its argument, nothing before the splice.
  const int32_t splice_at = static_cast<int32_t>(std::strstr(source_text, " NOP") - source_text);
  shift_running_positions(splice_at, 100);
  ASSERT_EQ(get_macro_argument(1, &view), SUCCEEDED);
  EXPECT_EQ(view.source_position, argument_at + 100);
  EXPECT_EQ(find_macro_by_name("BEFORE")->body_start, before_body);
  EXPECT_EQ(m->body_start, m_body);

  // A splice at the restart point itself moves the repetition too: .ENDR
  // goes back to the moved point and on to the line after it.
  shift_running_positions(rept_restart, 3);
  ASSERT_EQ(directive_endr(0), SUCCEEDED);
  EXPECT_EQ(source_text[source_cursor - 1], '\n');
  int32_t line_end = rept_restart + 3;
  while (source_text[line_end] != '\n')
    line_end++;
  EXPECT_EQ(source_cursor, line_end + 1);

  // The last round ends the repetition: a call cannot end with one open.
  ASSERT_EQ(directive_endr(0), SUCCEEDED);
  ASSERT_EQ(end_macro_call(), SUCCEEDED);
  EXPECT_EQ(source_cursor, return_index + 103);
}

TEST_F(MacroRuntime, SplicesMoveMacroBodiesBehindThem) {
  ASSERT_TRUE(load(" .MACRO A\n .ENDM\n .MACRO B\n .ENDM\n"));
  read_through(".MACRO");
  ASSERT_EQ(directive_macro(0), SUCCEEDED);
  read_through(".MACRO");
  ASSERT_EQ(directive_macro(0), SUCCEEDED);
  macro_record *a = find_macro_by_name("A");
  macro_record *b = find_macro_by_name("B");
  const int32_t a_body = a->body_start;
  const int32_t b_body = b->body_start;
  shift_running_positions(b_body, 5);
  EXPECT_EQ(a->body_start, a_body);
  EXPECT_EQ(b->body_start, b_body + 5);
}

TEST_F(MacroRuntime, EndlessRecursionStopsWithTheMacroAndItsCallChain) {
  options.continue_after_errors = 1;  // the trace is printed with the message
  ::testing::internal::CaptureStderr();
  int result = run(" .ROMBANKSIZE $100\n .ROMBANKS 1\n .MACRO R\n NOP\n R\n .ENDM\n R\n");
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, FAILED);
  EXPECT_EQ(macro_depth, MAX_MACRO_DEPTH);
  const std::string message =
      "ERROR: Macro \"R\" is nested 16384 calls deep: a macro calls itself (or a ring of macros calls each other) "
      "without end. The calls that led here follow.\n";
  ASSERT_EQ(printed.compare(0, message.size(), message), 0) << printed.substr(0, 300);
  std::string expected_trace = "  at " + path + ":5:R()\n";
  EXPECT_EQ(printed.compare(message.size(), expected_trace.size(), expected_trace), 0)
      << printed.substr(message.size(), 200);
  // One line per call: the innermost calls from inside R, the first from
  // line 7 outside any macro.
  size_t inner = 0;
  for (size_t at = printed.find("  <- " + path + ":5:R()\n"); at != std::string::npos;
       at = printed.find("  <- " + path + ":5:R()\n", at + 1))
    inner++;
  EXPECT_EQ(inner, static_cast<size_t>(MAX_MACRO_DEPTH - 1));
  const std::string outermost = "  <- " + path + ":7\n";
  ASSERT_GE(printed.size(), outermost.size());
  EXPECT_EQ(printed.substr(printed.size() - outermost.size()), outermost);
}

TEST_F(MacroRuntime, HeadersGiveNamesOptionsAndTheBodyStart) {
  struct header_case {
    const char *source;
    const char *names;  // the argument names, each followed by a blank
    int isolate_local, isolate_unnamed, child_labels;
  };
  const header_case cases[] = {
      {" .MACRO m\n .ENDM\n", "", 0, 0, 0},
      {" .MACRO m()\n .ENDM\n", "", 0, 0, 0},
      {" .MACRO m(a, b)\n .ENDM\n", "a b ", 0, 0, 0},
      {" .MACRO m(a) isolated ARGS b c\n .ENDM\n", "a b c ", 1, 1, 0},
      {" .MACRO m ISOLATELOCAL CHILDLABELS\n .ENDM\n", "", 1, 0, 1},
      {" .MACRO m IsolateUnnamed\n .ENDM\n", "", 0, 1, 0},
      // a body that starts with a word like an option keeps it
      {" .MACRO m\n CHILDLABELS\n .ENDM\n", "", 0, 0, 0},
  };
  for (const header_case &c : cases) {
    reset();
    ASSERT_TRUE(load(c.source));
    read_through(".MACRO");
    ASSERT_EQ(directive_macro(0), SUCCEEDED) << c.source;
    const macro_record *m = find_macro_by_name("m");
    ASSERT_NE(m, nullptr);
    std::string names;
    for (const std::string &name : m->argument_names)
      names += name + " ";
    EXPECT_EQ(names, c.names) << c.source;
    EXPECT_EQ(m->isolate_local, c.isolate_local) << c.source;
    EXPECT_EQ(m->isolate_unnamed, c.isolate_unnamed) << c.source;
    EXPECT_EQ(m->child_labels, c.child_labels) << c.source;
    // the body starts at the header line's break, on the .MACRO line
    EXPECT_EQ(source_text[m->body_start], '\n') << c.source;
    EXPECT_EQ(m->body_line, 1);
    // and the reader goes on after the .ENDM
    EXPECT_EQ(std::strncmp(source_text + source_cursor - 5, ".ENDM", 5), 0) << c.source;
  }
}

// Runs tokens as the line loop does until the running calls have ended.
void run_calls_to_their_end() {
  for (int i = 0; i < 1000 && macro_depth > 0; i++) {
    ASSERT_EQ(get_next_token(), SUCCEEDED);
    ASSERT_EQ(classify_token(), SUCCEEDED) << token_buffer;
  }
  ASSERT_EQ(macro_depth, 0);
}

// The data commands of the stream, without its line marks.
std::string data_commands() {
  const std::string text = stream_text();
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text[start] == 'y' || text[start] == 'd')
      kept.append(text, start, end - start);
    start = end;
  }
  return kept;
}

TEST_F(MacroRuntime, IncbinFilterRunsTheMacroOncePerChunk) {
  static const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
  struct chunk_case {
    int32_t size, swap;
    const char *commands;  // per chunk: the macro's words (value, index, size), then the output
  };
  const chunk_case cases[] = {
      {2, 0, "y513 y0 y2 y7 y1027 y1 y2 y7 "},
      {2, 1, "y258 y0 y2 y7 y772 y1 y2 y7 "},
      {1, 1, "y2 y0 y1 d7 y1 y1 y1 d7 y4 y2 y1 d7 y3 y3 y1 d7 "},
  };
  for (const chunk_case &c : cases) {
    reset();
    ASSERT_TRUE(load(" .MACRO F\n .DW \\1, \\2, \\3\n .ENDM\n_out = 7\n X\n"));
    read_through(".MACRO");
    ASSERT_EQ(directive_macro(0), SUCCEEDED);
    ASSERT_EQ(add_a_new_definition("_out", nullptr, DEFINITION_KIND_VALUE, 0, 7), SUCCEEDED);
    read_through("X");
    const int32_t after_x = source_cursor;
    data_stream.clear();
    incbin_filter_data *data = new incbin_filter_data;
    data->bytes = bytes;
    data->remaining = 4;
    data->filter_size = c.size;
    data->swap = c.swap;
    ASSERT_EQ(run_incbin_filter(find_macro_by_name("F"), data, 1), SUCCEEDED);
    run_calls_to_their_end();
    EXPECT_EQ(data_commands(), c.commands) << c.size << " " << c.swap;
    EXPECT_EQ(source_cursor, after_x);
    EXPECT_EQ(find_definition("NARGS"), nullptr);
  }
}

}  // namespace
