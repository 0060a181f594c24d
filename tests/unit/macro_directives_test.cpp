// The macro and repetition directives on small sources: every refusal with
// its message and position, and the stream commands that calls and
// repetitions write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

namespace {

struct MacroDirectives : ::testing::Test {
  std::string path = ::testing::TempDir() + "macro_directives_" + std::to_string(getpid()) + ".s";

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
    if_depth = 0;
    options.continue_after_errors = 0;
    options.output_kind = OUTPUT_KIND_OBJECT;
  }

  int run(const std::string &text) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
      return -1;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    int32_t inserted = 0;
    if (include_file(path.c_str(), &inserted, nullptr, 1) != SUCCEEDED)
      return -1;
    return phase_1();
  }

  // The expected text with FILE standing for the source's name.
  std::string with_path(const char *text) const {
    std::string result = text;
    for (size_t at = result.find("FILE"); at != std::string::npos; at = result.find("FILE", at + path.size()))
      result.replace(at, 4, path);
    return result;
  }
};

TEST_F(MacroDirectives, RefusalsNameTheProblemWhereItIs) {
  struct error_case {
    const char *source;
    const char *printed;  // with the trace; FILE is the source's name
  };
  const error_case cases[] = {
      {"        .SHIFT\n",
       "DIRECTIVE_ERROR: .SHIFT can only be used inside a MACRO.\nERROR: Couldn't parse \".SHIFT\".\n  at FILE:1\n"},
      {"        .MACRO m ARGS\n        .ENDM\n",
       "DIRECTIVE_ERROR: MACRO \"m\" is missing argument names?\nERROR: Couldn't parse \".MACRO\".\n  at FILE:1\n"},
      {"        .INVOKE\n",
       "DIRECTIVE_ERROR: .INVOKE needs a macro name.\nERROR: Couldn't parse \".INVOKE\".\n  at FILE:1\n"},
      {"        .INVOKE 5\n",
       "DIRECTIVE_ERROR: .INVOKE needs a macro name or a string containing one.\nERROR: Couldn't parse \".INVOKE\".\n  at FILE:1\n"},
      {"        .INVOKE \"nothing\" 1, 2\n",
       "DIRECTIVE_ERROR: .INVOKE cannot find macro \"nothing\".\nERROR: Couldn't parse \".INVOKE\".\n  at FILE:1\n"},
      {"        .MACRO m\n        MVII #1, \\3\n        .ENDM\n        m 1, 2\n",
       "INPUT_NUMBER: Referencing argument number 3 inside macro \"m\". The macro has only 2 arguments.\n  at FILE:2:m()\n  <- FILE:4\n"},
      {"        .MACRO m\n        MVII #1, \\0\n        .ENDM\n        m 1\n",
       "INPUT_NUMBER: Referencing argument number 0 inside macro \"m\". Macro arguments are counted from 1.\n  at FILE:2:m()\n  <- FILE:4\n"},
      {"        .ENDR\n",
       "DIRECTIVE_ERROR: There is no open .REPT/.REPEAT.\nERROR: Couldn't parse \".ENDR\".\n  at FILE:1\n"},
      {"        .BREAK\n",
       "DIRECTIVE_ERROR: There is no open .REPT/.REPEAT.\nERROR: Couldn't parse \".BREAK\".\n  at FILE:1\n"},
      {"        .REPT 0\n        NOP\n        NOP\n",
       "DIRECTIVE_ERROR: .REPT must end to .ENDR.\nERROR: Couldn't parse \".REPT\".\n  at FILE:1\n"},
      {"        .WHILE 0\n        NOP\n",
       "DIRECTIVE_ERROR: .WHILE must end to .ENDR.\nERROR: Couldn't parse \".WHILE\".\n  at FILE:1\n"},
      {"        .REPT 2\n        .BREAK\n        NOP\n",
       "DIRECTIVE_ERROR: .REPEAT/.REPT must end to .ENDR.\nERROR: Couldn't parse \".BREAK\".\n  at FILE:2\n"},
      {"        .REPT later\n        .ENDR\n",
       "INPUT_ERROR: .REPT needs a count.\nERROR: Couldn't parse \".REPT\".\n  at FILE:1\n"},
      {"        .REPT 2 INDEX i COUNT 3\n        .ENDR\n",
       "DIRECTIVE_ERROR: .REPT got an unexpected token. Expected INDEX, START, STEP or the end of the line.\nERROR: Couldn't parse \".REPT\".\n  at FILE:1\n"},
      {"        .REPT 2 START later\n        .ENDR\n",
       "DIRECTIVE_ERROR: START must be solvable at this point in time.\nERROR: Couldn't parse \".REPT\".\n  at FILE:1\n"},
      {"        .WHILE \"x\"\n        .ENDR\n",
       "INPUT_ERROR: .WHILE needs a condition.\nERROR: Couldn't parse \".WHILE\".\n  at FILE:1\n"},
      {"        .DBM 5, 1\n",
       "DIRECTIVE_ERROR: .DBM requires macro name.\nERROR: Couldn't parse \".DBM\".\n  at FILE:1\n"},
      {"        .DLM nothing 1\n",
       "DIRECTIVE_ERROR: No MACRO \"nothing\" defined.\nERROR: Couldn't parse \".DLM\".\n  at FILE:1\n"},
      {"        .ROMBANKSIZE $100\n        .ROMBANKS 1\n        .MACRO S\n        .DEFINE _out \"s\"\n        .ENDM\n        .DDM S 1\n",
       "DIRECTIVE_ERROR: .DDM cannot handle strings in \"_OUT/_out\".\nERROR: Couldn't parse \".ENDM\".\n  at FILE:6\n"},
      {"        .ROMBANKSIZE $100\n        .ROMBANKS 1\n        .MACRO S\n        .ENDM\n        .DWM S 1\n",
       "DIRECTIVE_ERROR: No \"_OUT/_out\" defined, .DWM takes its output from there.\nERROR: Couldn't parse \".ENDM\".\n  at FILE:5\n"},
      {"        .ROMBANKSIZE $100\n        .ROMBANKS 1\n        .MACRO F\n        .ENDM\n        .dwm F\n",
       "INPUT_ERROR: .dwm needs data.\nERROR: Couldn't parse \".dwm\".\n  at FILE:5\n"},
      {"        .ENDM\n", "DIRECTIVE_ERROR: No .MACRO open.\nERROR: Couldn't parse \".ENDM\".\n  at FILE:1\n"},
  };
  for (const error_case &c : cases) {
    reset();
    ::testing::internal::CaptureStderr();
    int result = run(c.source);
    // what the exit clean-up prints after the messages
    print_call_trace();
    error_trace_pending = 0;
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FAILED) << c.source;
    EXPECT_EQ(printed, with_path(c.printed)) << c.source;
  }
}

TEST_F(MacroDirectives, CallsAndRepetitionsMarkTheirBoundsInTheStream) {
  struct stream_case {
    const char *source;
    const char *commands;  // after the main file's first line mark, up to its trailing line marks
  };
  const stream_case cases[] = {
      // .MACRO passes its body counting the lines; the call marks its start,
      // the body's line (that of the .MACRO), its lines and its end; the
      // line mark after the call is that of the call's line again
      {" .MACRO M\n .DB 1\n .ENDM\n M\n", "k2 k3 k4 i1 M k1 k2 d1 k3 I1 M k5 "},
      // a repetition: "j" after its line, "J" after the last round only
      {" .REPT 2\n .DB 1\n .ENDR\n", "k2 j d1 k3 k2 d1 k3 J k4 "},
      // nothing for a repetition that does not run, whose body is skipped
      // even where a string spells its end or a brace is left open
      {" .REPT 0\n .DB \".ENDR\", \"{\"\n .REPT 3\n .ENDR\n .ENDR\n .DB 2\n", "k2 k3 k4 k5 k6 d2 k7 "},
      // .BREAK: "J" at once; the rest up to the matching .ENDR is passed over
      {" .WHILE 1\n .BREAK\n .DB 3\n .ENDR\n .DB 4\n", "j k2 J k3 k4 k5 d4 k6 "},
  };
  for (const stream_case &c : cases) {
    reset();
    ASSERT_EQ(run(c.source), SUCCEEDED) << c.source;
    const std::string head = "B0 0 O0 f1 t0 k1 ";
    ASSERT_EQ(stream_text().compare(0, head.size(), head), 0) << stream_text();
    std::string commands = stream_text().substr(head.size());
    ASSERT_EQ(commands.compare(0, std::strlen(c.commands), c.commands), 0) << c.source << commands;
    // the rest: the main file's trailing line breaks and its end
    std::string rest = commands.substr(std::strlen(c.commands));
    EXPECT_EQ(rest.find_first_not_of("k0123456789 E"), std::string::npos) << rest;
    EXPECT_EQ(rest.substr(rest.size() - 2), "E ");
  }
}

TEST_F(MacroDirectives, AWrittenLineMustFitTheReplacementBuffer) {
  // The loader makes the line " MVII #1,\1": with an argument of 1000
  // characters and its line break it is 1010 characters long and fits;
  // with 1017, 1027 do not.
  const std::string fits(1000, 'x');
  const std::string too_long(1017, 'x');
  for (const std::string *argument : {&fits, &too_long}) {
    reset();
    ::testing::internal::CaptureStderr();
    int result = run(" .MACRO M\n MVII #1, \\1\n .ENDM\n M \"" + *argument + "\"\n");
    print_call_trace();
    error_trace_pending = 0;
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FAILED);
    if (argument == &fits) {
      // the line reached the encoder, which takes no such register
      EXPECT_EQ(printed.find("Out of s_replacement_memory"), std::string::npos) << printed.substr(0, 200);
    } else {
      EXPECT_EQ(printed, with_path("LOGIC_ERROR: Out of s_replacement_memory buffer size (buffer 1024 bytes, got 1027 "
                                   "bytes) in phase_1.c!\n  at FILE:2:M()\n  <- FILE:4\n"));
    }
  }
}

}  // namespace
