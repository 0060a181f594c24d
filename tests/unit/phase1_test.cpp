// Phase 1 on small sources: the stream commands it writes for labels,
// assignments and every CP1610 operand form, and the messages it reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

namespace {

struct Phase1 : ::testing::Test {
  // CTest runs the tests as parallel processes: one file each.
  std::string path = ::testing::TempDir() + "phase1_" + std::to_string(getpid()) + ".s";

  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    std::remove(path.c_str());
  }

  static void reset() {
    data_stream.clear();
    free_source_tables();
    free_definitions();
    free_stacks();
    call_stack.clear();
    sdbd_pending = 0;
    errors_continued = 0;
    options.continue_after_errors = 0;
    options.colonless_labels = 1;
    options.output_kind = OUTPUT_KIND_OBJECT;
    section_open = 0;
    bankheader_open = 0;
  }

  // Loads the text as the main file and runs phase 1 over it.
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

  // What the text's own lines wrote: the stream without the start of the
  // main file ("B0 0 O0 f1 t0 k1 ") and without its end (the line commands
  // of the trailing line breaks and "E ").
  std::string body() const {
    const std::string head = "B0 0 O0 f1 t0 k1 ";
    std::string text = stream_text();
    if (text.compare(0, head.size(), head) != 0)
      return "unexpected start: " + text;
    text.erase(0, head.size());
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "E ") == 0)
      text.erase(text.size() - 2);
    while (true) {
      size_t blank = text.size() >= 2 ? text.rfind(' ', text.size() - 2) : std::string::npos;
      size_t start = blank == std::string::npos ? 0 : blank + 1;
      if (start >= text.size() || text[start] != 'k' ||
          text.find_first_not_of("0123456789", start + 1) != text.size() - 1)
        break;
      text.erase(start);
    }
    return text;
  }
};

struct instruction_case {
  const char *source;
  const char *written;  // the stream commands of the source's lines
};

// Every operand form, the range edges and the matching rules. Numbers in the
// stream are decimal: $2B9 is 697.
const std::vector<instruction_case> instruction_cases = {
    // form 11, immediate, with and without SDBD
    {" MVII #$1234, R1", "k1 y697 k1 y4660 "},
    {" SDBD\n MVII #$1234, R1", "k1 y1 k2 k2 y697 k2 y52 k2 y18 "},
    {" SDBD\n MVII #-1, R0", "k1 y1 k2 k2 y696 k2 y255 k2 y255 "},
    {" SDBD\n MVII #$FFFF, R0\n MVII #1, R0", "k1 y1 k2 k2 y696 k2 y255 k2 y255 k3 k3 y696 k3 y1 "},
    {" MVII #label, R1", "k1 y697 k1 Flabel "},
    {" MVII #label+1, R1", "k1 y697 k1 {0 "},
    {" MVOI R1, #5", "k1 y633 k1 y5 "},
    {" XORI #$FF, R0", "k1 y1016 k1 y255 "},
    // form 9, direct
    {" MVO R2, $100", "k1 y578 k1 y256 "},
    {" MVI label, R1", "k1 y641 k1 Flabel "},
    {" ADD $200, R3", "k1 y707 k1 y512 "},
    {" CMP label+2, R0", "k1 y832 k1 {0 "},
    // form 10, indirect
    {" MVO@ R2, R4", "k1 y610 "},
    {" MVI@ R4, R2", "k1 y674 "},
    {" ADD@ R1, R0", "k1 y712 "},
    {" MVI@ R6, R0", "k1 y688 "},
    // forms 1, 2, 4 and 12 to 16: registers, SP and PC, either case
    {" ADDR R1, R2", "k1 y202 "},
    {" MOVR R1, R2", "k1 y138 "},
    {" movr sp, pc", "k1 y183 "},
    {" INCR PC", "k1 y15 "},
    {" DECR SP", "k1 y22 "},
    {" GSWD R2", "k1 y50 "},
    {" CLRR R3", "k1 y475 "},
    {" TSTR R3", "k1 y155 "},
    {" PSHR R5", "k1 y629 "},
    {" PULR R5", "k1 y693 "},
    {" JR R5", "k1 y175 "},
    // form 3, shifts
    {" SLL R1, 2", "k1 y77 "},
    {" SLL R1", "k1 y73 "},
    {" RRC R3, 1", "k1 y115 "},
    {" SAR R0, 2", "k1 y108 "},
    // form 0
    {" NOP", "k1 y52 "},
    {" HLT", "k1 y0 "},
    {" SIN", "k1 y54 "},
    {" SIN 2", "k1 y55 "},
    {" SIN, 2", "k1 y55 "},
    {" EIS\n DIS", "k1 y2 k2 k2 y3 "},
    // forms 7 and 8, jumps
    {" J $1234", "k1 y4 k1 y784 k1 y564 "},
    {" JD $1234", "k1 y4 k1 y786 k1 y564 "},
    {" JSR R5, $1234", "k1 y4 k1 y272 k1 y564 "},
    {" CALL $1234", "k1 y4 k1 y272 k1 y564 "},
    {" JSRE R4, $FFFF", "k1 y4 k1 y253 k1 y1023 "},
    {" J label", "k1 y4 k1 (140 label "},
    {" JSRD R6, label", "k1 y4 k1 (138 label "},
    {" CALL label", "k1 y4 k1 (132 label "},
    {" JE label+1", "k1 y4 k1 )141 0 "},
    // forms 5 and 6, branches
    {" B label", "k1 (0 label "},
    {" BEQ label", "k1 (4 label "},
    {" BUSC label", "k1 (7 label "},
    {" B $1234", "k1 )64 0 "},
    // a defined calculation is used through a stack that refers to it: its
    // label still makes the target an address, not a plain number
    {" .DEFINE D later\n B D", "k2 k2 )0 1 "},
    {" .DEFINE D later+1\n BNEQ D", "k2 k2 )12 1 "},
    {" BNEQ label+1", "k1 )12 0 "},
    {" NOPP", "k1 y520 k1 y0 "},
    {" NOPP label", "k1 (8 label "},
    {" BEXT 3, label", "k1 (19 label "},
    {" BEXT 15, 100", "k1 )95 0 "},
    // names that only look like registers
    {" B R1_loop", "k1 (0 R1_loop "},
    {"R1_loop: NOP", "k1 LR1_loop k1 y52 "},
    // prefixes match the first row that fits, in table order
    {" AD R1", "k1 y41 "},
    {" SL R1, 2", "k1 y77 "},
    {" S 2", "k1 y55 "},
    {" MV R1, $100", "k1 y577 k1 y256 "},
    // mnemonics and registers in any case
    {" nOp", "k1 y52 "},
    {" mvii #$1234, r1", "k1 y697 k1 y4660 "},
    {" Ad r1", "k1 y41 "},
    {" bneq label", "k1 (12 label "},
    {" pshr pc", "k1 y631 "},
    // CALL reads the calculation, does not fit, and must leave no stack
    // behind: CMP then gets stack 0
    {" C label+1, R1", "k1 y833 k1 {0 "},
    // BEQ and BESC read the operand across the continued line, do not fit,
    // and must not have counted its line break: BEXT counts it once
    {" BE \\\n 3, label\nnext:", "k2 k2 (19 label k3 k3 Lnext "},
    {" MV \\\n label, R1\nnext:", "k2 k2 y641 k2 Flabel k3 k3 Lnext "},
};

}  // namespace

TEST_F(Phase1, EncodesEveryInstructionForm) {
  for (const instruction_case &c : instruction_cases) {
    reset();
    int result = run(c.source);
    EXPECT_EQ(result, SUCCEEDED) << c.source;
    EXPECT_EQ(body(), c.written) << c.source;
  }
}

TEST_F(Phase1, SdbdCarriesOverLabelsButNotInstructions) {
  ASSERT_EQ(run(" SDBD\nhere:\n NOP\n MVII #1, R0"), SUCCEEDED);
  EXPECT_EQ(body(), "k1 y1 k2 k2 Lhere k3 k3 y52 k4 k4 y696 k4 y1 ");
  reset();
  ASSERT_EQ(run(" SDBD\nhere:\n MVII #$102, R0"), SUCCEEDED);
  EXPECT_EQ(body(), "k1 y1 k2 k2 Lhere k3 k3 y696 k3 y2 k3 y1 ");
}

TEST_F(Phase1, InstructionTableGroupsEveryFirstLetter) {
  int total = 0;
  for (int c = 0; c < 256; c++) {
    int first = 0;
    int count = 0;
    instruction_group(static_cast<unsigned char>(c), &first, &count);
    if (c >= 'a' && c <= 'z') {
      int upper_first = 0;
      int upper_count = 0;
      instruction_group(static_cast<unsigned char>(c - 'a' + 'A'), &upper_first, &upper_count);
      EXPECT_EQ(count, upper_count);
      EXPECT_EQ(first, upper_first);
      continue;
    }
    // Each group is one run of rows: the matcher walks it from its first row.
    for (int i = first; i < first + count; i++)
      EXPECT_EQ(instruction_table[i].mnemonic[0], c) << instruction_table[i].mnemonic;
    total += count;
  }
  EXPECT_EQ(total, INSTRUCTION_ROW_COUNT);
  EXPECT_STREQ(instruction_table[INSTRUCTION_ROW_COUNT].mnemonic, "E");
  EXPECT_EQ(static_cast<int32_t>(instruction_table[INSTRUCTION_ROW_COUNT].form), 255);
}

struct line_case {
  const char *source;
  const char *written;
};

TEST_F(Phase1, LabelsWithAndWithoutColon) {
  const line_case cases[] = {
      {"loop:", "k1 Lloop "},
      {" loop:", "k1 Lloop "},
      {"loop", "k1 Lloop "},
      {"loop:nop", "k1 Lloop k1 y52 "},
      {"loop: nop", "k1 Lloop k1 y52 "},
      {"start nop", "k1 Lstart k1 y52 "},
      {"a:\nb:", "k1 La k2 k2 Lb "},
      {" .DEFINE L \"a:\"\n L", "k2 k2 La "},
  };
  for (const line_case &c : cases) {
    reset();
    int result = run(c.source);
    EXPECT_EQ(result, SUCCEEDED) << c.source;
    EXPECT_EQ(body(), c.written) << c.source;
  }
}

TEST_F(Phase1, LibraryStreamHasNoStartPosition) {
  options.output_kind = OUTPUT_KIND_LIBRARY;
  section_open = 1;
  ASSERT_EQ(run("x: nop"), SUCCEEDED);
  EXPECT_EQ(stream_text().rfind("f1 t0 k1 k1 Lx k1 y52 ", 0), 0U) << stream_text();
}

TEST_F(Phase1, AssignmentsDefine) {
  struct assignment_case {
    const char *source;
    const char *name;
    int kind;
    double value;
  };
  const assignment_case cases[] = {
      {"X = 5", "X", DEFINITION_KIND_VALUE, 5},         {"X=5", "X", DEFINITION_KIND_VALUE, 5},
      {"X: = 5", "X", DEFINITION_KIND_VALUE, 5},        {" X: = 5", "X", DEFINITION_KIND_VALUE, 5},
      {" X = 5", "X", DEFINITION_KIND_VALUE, 5},        {" X:=7", "X", DEFINITION_KIND_VALUE, 7},
      {"Y = 2.5", "Y", DEFINITION_KIND_VALUE, 2.5},     {"E = 3", "E", DEFINITION_KIND_VALUE, 3},
      {"A = 1+2", "A", DEFINITION_KIND_VALUE, 3},       {"B =", "B", DEFINITION_KIND_VALUE, 0},
      {"L = later + 1", "L", DEFINITION_KIND_STACK, 0},
  };
  for (const assignment_case &c : cases) {
    reset();
    EXPECT_EQ(run(c.source), SUCCEEDED) << c.source;
    const definition *def = find_definition(c.name);
    if (def == nullptr) {
      ADD_FAILURE() << c.source << ": nothing defined";
      continue;
    }
    EXPECT_EQ(def->kind, c.kind) << c.source;
    EXPECT_EQ(def->value, c.value) << c.source;
    // An assignment has no address: no label, no words.
    EXPECT_EQ(stream_text().find_first_of("Ly"), std::string::npos) << c.source << ": " << stream_text();
  }
  reset();
  ASSERT_EQ(run("S = \"ab\", 1"), SUCCEEDED);
  const definition *def = find_definition("S");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->kind, DEFINITION_KIND_STRING);
  EXPECT_EQ(std::string(def->text, def->text_length), std::string("ab\x01"));
}

TEST_F(Phase1, AssignedValueIsUsedByLaterInstructions) {
  ASSERT_EQ(run("value = $1234\n MVII #value, R1"), SUCCEEDED);
  EXPECT_EQ(body(), "k2 k2 y697 k2 y4660 ");
}

struct error_case {
  const char *source;
  const char *messages;  // standard error before the call trace lines
};

// Only the lines that the messages themselves print (the trace lines that
// follow under -c start with two blanks).
std::string messages_only(const std::string &text) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (text.compare(start, 2, "  ") != 0)
      kept.append(text, start, end - start);
    start = end;
  }
  return kept;
}

TEST_F(Phase1, ErrorsAreReportedWithTheirTypeAndStopPhase1) {
  const error_case cases[] = {
      {" X 5", "ERROR: Cannot process \"X\". Syntax error?\n"},
      {" INCR R1_x", "ERROR: Cannot process \"INCR\". Syntax error?\n"},
      {" SLL R4", "ERROR: Cannot process \"SLL\". Syntax error?\n"},
      {" \"text\"", "LOGIC_ERROR: Encountered quoted string \"text\" where no quoted string should be.\n"},
      {" MVII #-1, R0", "INPUT_NUMBER: Out of 16-bit CP1610 address range.\nERROR: Couldn't parse \"MVII\".\n"},
      {" MVO R1, $10000", "INPUT_NUMBER: Out of 16-bit CP1610 address range.\nERROR: Couldn't parse \"MVO\".\n"},
      {" J $10000", "INPUT_NUMBER: Out of 16-bit CP1610 address range.\nERROR: Couldn't parse \"J\".\n"},
      {" SDBD\n MVII #label, R1", "ERROR: SDBD immediates must be constants.\nERROR: Couldn't parse \"MVII\".\n"},
      {" SDBD\n MVII #65536, R1", "INPUT_NUMBER: Out of 16-bit range.\nERROR: Couldn't parse \"MVII\".\n"},
      {" SDBD\n MVII #-32769, R1", "INPUT_NUMBER: Out of 16-bit range.\nERROR: Couldn't parse \"MVII\".\n"},
      {"ZEB_TIME = 1", "DIRECTIVE_ERROR: \"ZEB_TIME\" is a reserved definition label and is not user definable.\n"},
      {"X = 1\nX = 2", "DIRECTIVE_ERROR: \"X\" was defined for the second time.\n"},
      {"_b = 1", "ERROR: \"_b\" is a reserved label, it cannot be defined by the user.\n"},
      {"X = later + 1, 2", "DIRECTIVE_ERROR: A computation cannot be output as a string.\n"},
      {" = 5", "ERROR: Cannot process \"=\". Syntax error?\n"},
      // a string definition can put NUL bytes into a token: they are
      // characters of the token, and "B" with more after it is no mnemonic
      {" .DEFINE X \"B\\0\\0\\0\\0\\0\\0\\0\"\n X", "ERROR: Cannot process \"B\". Syntax error?\n"},
      {" .DEFINE X \"B\\0\"\n X $10", "ERROR: Cannot process \"B\". Syntax error?\n"},
      // what follows the colon of a label from a string definition is not in
      // the text to be read again
      {" NOP\n .DEFINE L \"a:x\"\n L\n NOP", "ERROR: Cannot process \"a:x\". Syntax error?\n"},
      {" .DEFINE L \"a:xxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"\n L",
       "ERROR: Cannot process \"a:xxxxxxxxxxxxxxxxxxxxxxxxxxxxx\". Syntax error?\n"},
  };
  for (const error_case &c : cases) {
    reset();
    ::testing::internal::CaptureStderr();
    int result = run(c.source);
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FAILED) << c.source;
    EXPECT_EQ(messages_only(printed), c.messages) << c.source;
  }
}

TEST_F(Phase1, LabelRulesOfLibrariesSectionsAndColons) {
  struct label_error_case {
    const char *source;
    int library;
    int bankheader;
    int colon_required;
    const char *messages;
  };
  const label_error_case cases[] = {
      // At the start of a line the label belongs to the token's own
      // classification, whose failure also names the token.
      {"loop:", 1, 0, 0,
       "LOGIC_ERROR: All labels must be inside sections when compiling a library.\nERROR: Couldn't parse "
       "\"loop:\".\n"},
      {" loop:", 1, 0, 0, "LOGIC_ERROR: All labels must be inside sections when compiling a library.\n"},
      {"loop:", 0, 1, 0, "LOGIC_ERROR: BANKHEADER sections don't take labels.\nERROR: Couldn't parse \"loop:\".\n"},
      {" loop:", 0, 1, 0, "LOGIC_ERROR: BANKHEADER sections don't take labels.\n"},
      {"loop", 0, 0, 1, "ERROR: Cannot process \"loop\". Syntax error?\n"},
  };
  for (const label_error_case &c : cases) {
    reset();
    options.output_kind = c.library ? OUTPUT_KIND_LIBRARY : OUTPUT_KIND_OBJECT;
    section_open = c.bankheader;
    bankheader_open = c.bankheader;
    options.colonless_labels = c.colon_required ? 0 : 1;
    ::testing::internal::CaptureStderr();
    int result = run(c.source);
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, FAILED) << c.source;
    EXPECT_EQ(messages_only(printed), c.messages) << c.source;
    EXPECT_EQ(stream_text().find('L'), std::string::npos) << c.source;
  }
  // With a colon, -w has nothing to say.
  reset();
  options.colonless_labels = 0;
  ASSERT_EQ(run("loop:"), SUCCEEDED);
  EXPECT_EQ(body(), "k1 Lloop ");
}

TEST_F(Phase1, OverlongLabelIsRefused) {
  // A token can only grow this long through a string definition.
  const std::string long_label(2100, 'a');
  ASSERT_EQ(
      add_a_new_definition("LONG", long_label.c_str(), DEFINITION_KIND_STRING, static_cast<int>(long_label.size()), 0),
      SUCCEEDED);
  ::testing::internal::CaptureStderr();
  int result = run("LONG");
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, FAILED);
  EXPECT_EQ(messages_only(printed),
            "The label \"" + long_label + "\" is too long. Max label length is 2047 characters.\n");
}

TEST_F(Phase1, ContinueAfterErrorsSkipsTheLineAndRemembersTheError) {
  options.continue_after_errors = 1;
  ::testing::internal::CaptureStderr();
  int result = run(" X 5\n Y 6\n NOP");
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, SUCCEEDED);
  EXPECT_EQ(errors_continued, 1);
  EXPECT_EQ(messages_only(printed),
            "ERROR: Cannot process \"X\". Syntax error?\nERROR: Cannot process \"Y\". Syntax error?\n");
  // The skipped lines are still counted: NOP stands on line 3.
  EXPECT_EQ(body(), "k2 k3 k3 y52 ");
  // Phase 4 fails at its end, so the run exits with 1.
  EXPECT_EQ(internal_phase_2(), FAILED);

  // Other errors still end phase 1 at once.
  reset();
  options.continue_after_errors = 1;
  ::testing::internal::CaptureStderr();
  result = run(" MVII #-1, R0\n NOP");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, FAILED);
  EXPECT_EQ(stream_text().find("y52"), std::string::npos);
}

TEST_F(Phase1, WorkGrowsLinearlyWithTheSource) {
  // Labels, assignments, references and a speculative parse on every line:
  // a lookup or rescan that grew with the text would make four times the
  // source cost far more than four times the time.
  auto program = [](int lines) {
    std::string text;
    for (int i = 0; i < lines; i++) {
      std::string n = std::to_string(i);
      text += "l" + n + ": MVII #$1234, R1\nv" + n + " = " + n + "\n C l" + n + "+1, R1\n B l" + n + "\n";
    }
    return text;
  };
  auto seconds = [&](int lines) {
    reset();
    std::string text = program(lines);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(text), SUCCEEDED);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  seconds(2000);  // warm-up: first-use allocations
  double small = seconds(5000);
  double large = seconds(20000);
  EXPECT_LT(large, small * 10) << small << " s for 5000 lines, " << large << " s for 20000";
}

TEST_F(Phase1, ProgressLineOnlyWhenVerbose) {
  const int saved = options.verbosity;
  for (int level : {VERBOSITY_NONE, VERBOSITY_USAGE, VERBOSITY_FULL}) {
    reset();
    options.verbosity = level;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(" NOP"), SUCCEEDED);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), level >= VERBOSITY_FULL ? "Pass 1...\n" : "") << level;
  }
  options.verbosity = saved;
}

TEST_F(Phase1, AssignmentIsReadAgainFromTheSourceNotFromTheReplacedToken) {
  // The token reader replaces S by its longer text; the assignment names S,
  // not whatever stands that many characters before the cursor.
  ASSERT_EQ(add_a_new_definition("S", "abcdefghijkl", DEFINITION_KIND_STRING, 12, 0), SUCCEEDED);
  ::testing::internal::CaptureStderr();
  int result = run("VALUE = 1\n S = 5");
  std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, FAILED);
  EXPECT_EQ(messages_only(printed), "DIRECTIVE_ERROR: \"S\" was defined for the second time.\n");
}
