// The data directives, through the exact stream commands they write and the
// messages they print. Each case is a few source lines run by a small line
// loop that hands every directive to the dispatcher, as phase 1 does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

struct data_case {
  // Lines are separated by \n; run() adds the last line break.
  const char *source;
  int result;
  // For a failing case this is what was written before the failure, as nothing is taken back.
  const char *stream;    // every command written, line markers included
  const char *messages;  // standard error
};

// Runs directives against the global state of phase 1. SetUp and TearDown are also called by hand
// between the cases of one test, so each has to work repeatedly within the life of one fixture
// object.
class DataDirectives : public ::testing::Test {
 protected:
  // Parser modes, table state and stacks are globals that a failed directive can leave half
  // changed, so they are all set here and not only where a case needs them.
  void SetUp() override {
    free_stacks();
    free_definitions();
    free_data_stream_parser();
    definitions_map = map_create();
    data_stream.clear();
    active_files.clear();
    active_files.push_back(active_file{1, 1, ""});
    at_line_start = 1;
    macro_depth = 0;
    input_number_return_digits_as_string = 0;
    float_results_wanted = 0;
    options.label_deltas_enabled = 1;
    table_defined = 0;
    table_column_count = 0;
    table_current_column = 0;
    // With no character table defined, .ASC and .ASCSTR start from the default mapping and print
    // their warning.
    ascii_table_defined = 0;
    current_alignment = 1;
    emptyfill = 0;
    section_open = 0;
    sections_first = sections_last = nullptr;
    // An open stream with nothing in it; TearDown closes it, so each SetUp needs its own.
    data_stream_file = std::fopen("/dev/null", "r");
    phase_1_running = 1;
  }

  // Has to leave nothing that the next SetUp or another test would trip over, also after a
  // directive that failed halfway.
  void TearDown() override {
    phase_1_running = 0;
    std::fclose(data_stream_file);
    data_stream_file = nullptr;
    free_data_stream_parser();
    restore_converted_stack_items();
    free_stacks();
    free_definitions();
    // The text was allocated with malloc in run(), so free is its match. Nulling the pointer makes
    // the free in the next run() or TearDown do nothing.
    std::free(source_text);
    source_text = nullptr;
    source_size = 0;
    source_cursor = 0;
    active_files.clear();
    data_stream.clear();
    error_trace_pending = 0;
    float_results_wanted = 0;
    input_number_return_digits_as_string = 0;
    for (section_record *s : owned_sections)
      delete s;
    sections_first = sections_last = nullptr;
    section_open = 0;
  }

  // Runs every directive of the text in order; stops at the first failure.
  int run(const std::string &text) {
    // The added line break ends the last line, so its directive is followed by a line marker like
    // any other.
    std::string whole = text + "\n";
    std::free(source_text);
    // The buffer holds exactly the text, with no terminating NUL; source_size is what marks its
    // end.
    source_text = static_cast<char *>(std::malloc(whole.size()));
    std::memcpy(source_text, whole.data(), whole.size());
    source_size = static_cast<int32_t>(whole.size());
    source_cursor = 0;
    testing::internal::CaptureStderr();
    int result = SUCCEEDED;
    for (;;) {
      // A zero-length token means that the text is used up. A token that cannot be read also ends
      // the loop but leaves the result of the last directive, so only directives decide what run()
      // returns.
      if (get_next_token() == FAILED || token_length == 0)
        break;
      // The dispatcher works on the token just read and consumes the operands, which leaves the
      // cursor ready for the next directive.
      result = dispatch_directive();
      // Reported at once, since a misspelt name in a test case would otherwise look like an
      // ordinary failed directive.
      if (result == NOT_A_DIRECTIVE)
        ADD_FAILURE() << "not a directive: " << token_buffer;
      if (result != SUCCEEDED)
        break;
    }
    // Every way out of the loop comes past here. GoogleTest allows one capture of standard error
    // at a time, so leaving it open would break the next run.
    messages = testing::internal::GetCapturedStderr();
    return result;
  }

  // A section record that is open from the start of the stream on.
  section_record *open_section(int kind, int32_t alignment) {
    section_record *s = new section_record();
    owned_sections.push_back(s);
    s->id = static_cast<int32_t>(owned_sections.size());
    s->kind = kind;
    s->alignment = alignment;
    if (sections_last != nullptr)
      sections_last->next = s;
    else
      sections_first = s;
    sections_last = s;
    section_open = 1;
    stream_command(stream_op::SECTION, s->id);
    return s;
  }

  void run_cases(const std::vector<data_case> &cases);

  // Standard error of the latest run(), replaced by each call.
  std::string messages;
  std::vector<section_record *> owned_sections;
};

// Checks the result, the stream and the messages of each case, starting each one from fresh state
// so that line numbers and stack numbers begin again.
void DataDirectives::run_cases(const std::vector<data_case> &cases) {
  for (const data_case &c : cases) {
    // Names the source text in a failure, since all cases share the same three checks.
    SCOPED_TRACE(c.source);
    // The framework has already called SetUp once, so the pair runs in this order; the framework's
    // own TearDown then matches the last SetUp.
    TearDown();
    SetUp();
    EXPECT_EQ(run(c.source), c.result);
    EXPECT_EQ(stream_text(), c.stream);
    EXPECT_EQ(messages, c.messages);
  }
}

// Each width accepts the signed and the unsigned range together: -128 to 255 for bytes, -32768 to
// 65535 for words, -8388608 to 16777215 for 24 bits. Values are stored as given, so 255 stays
// d255, while $FFFFFFFF in .DD comes out as u-1.
TEST_F(DataDirectives, ByteWordLongAndDoubleWordLists) {
  // Labels and pending calculations have their own letter for each width: Q and c for bytes, r and
  // C for words, q and T for 24 bits, V and U for 32. The number after a calculation letter is its
  // stack, counted from 0. A list that fails midway keeps its earlier items but gets no line
  // marker, as ".BYT 1, 300" shows with "d1 ".
  run_cases({
      {".DB 255, -128", SUCCEEDED, "d255 d-128 k2 ", ""},
      {".DB 256", FAILED, "", "DIRECTIVE_ERROR: .DB expects 8-bit data, 256 is out of range!\n"},
      {".db -129", FAILED, "", "DIRECTIVE_ERROR: .db expects 8-bit data, -129 is out of range!\n"},
      {".BYT 1, 300", FAILED, "d1 ", "DIRECTIVE_ERROR: .BYT expects 8-bit data, 300 is out of range!\n"},
      {".DB \"AB\", 0", SUCCEEDED, "d65 d66 d0 k2 ", ""},
      // Bytes above 127 in a string are written as signed 8-bit numbers.
      {".DB \"\\xff\\x80\\x7f\"", SUCCEEDED, "d-1 d-128 d127 k2 ", ""},
      {".DB label, missing+1, 2", SUCCEEDED, "Qlabel c0 d2 k2 ", ""},
      {".DB 1, \\\n 2", SUCCEEDED, "d1 k2 d2 k3 ", ""},
      {".DB", FAILED, "", "INPUT_ERROR: .DB needs data.\n"},
      {".DW 65535, -32768, lab, x+1", SUCCEEDED, "y65535 y-32768 rlab C0 k2 ", ""},
      {".WORD 65536", FAILED, "", "DIRECTIVE_ERROR: .WORD expects 16-bit data, 65536 is out of range!\n"},
      {".DW -32769", FAILED, "", "DIRECTIVE_ERROR: .DW expects 16-bit data, -32769 is out of range!\n"},
      // A string ends a word list and is dropped; the line is left to the line loop.
      {".DW 1, \"x\"", SUCCEEDED, "y1 k2 ", ""},
      {".DW \"x\"", FAILED, "", "INPUT_ERROR: .DW needs data.\n"},
      {".DL 16777215, -8388608, lab, x*2", SUCCEEDED, "z16777215 z-8388608 qlab T0 k2 ", ""},
      {".LONG 16777216", FAILED, "", "DIRECTIVE_ERROR: .LONG expects 24-bit data, 16777216 is out of range!\n"},
      {".DL -8388609", FAILED, "", "DIRECTIVE_ERROR: .DL expects 24-bit data, -8388609 is out of range!\n"},
      {".DL \"abc\"", FAILED, "", "INPUT_ERROR: .DL needs data.\n"},
      {".DD $FFFFFFFF, 2147483647, lab, x-1", SUCCEEDED, "u-1 u2147483647 Vlab U0 k2 ", ""},
      {".DD 7, \"abcd\"", SUCCEEDED, "u7 k2 ", ""},
      {".DD", FAILED, "", "INPUT_ERROR: .DD needs data.\n"},
  });
}

// A fill with a number is one command holding count and value, so ".DSB 3, 7" gives "x3 7". A
// label cannot be packed like this and is written once per copy. The count has to be an immediate
// value from 1 to 65535.
TEST_F(DataDirectives, Fills) {
  // The messages differ in how they name the directive: .ds appears as typed, while .dsw is
  // reported as .DSW in its range errors.
  run_cases({
      {".DSB 3, 7", SUCCEEDED, "x3 7 k2 ", ""},
      {".DS 2, -128", SUCCEEDED, "x2 -128 k2 ", ""},
      {".DSB 65535, 255", SUCCEEDED, "x65535 255 k2 ", ""},
      {".DSB 0, 1", FAILED, "",
       "DIRECTIVE_ERROR: .DSB expects a 16-bit positive integer as size, 0 is out of range!\n"},
      {".ds 65536, 1", FAILED, "",
       "DIRECTIVE_ERROR: .ds expects a 16-bit positive integer as size, 65536 is out of range!\n"},
      {".DSB 3, label", SUCCEEDED, "Rlabel Rlabel Rlabel k2 ", ""},
      {".DSB 2, 256", FAILED, "", "DIRECTIVE_ERROR: .DSB expects 8-bit data, 256 is out of range!\n"},
      {".DSB size, 1", FAILED, "", "INPUT_ERROR: .DSB needs size.\n"},
      {".DSB 2", FAILED, "", "INPUT_ERROR: .DSB needs data.\n"},
      {".DSW 2, 65535", SUCCEEDED, "X2 65535 k2 ", ""},
      {".dsw 2, 70000", FAILED, "", "DIRECTIVE_ERROR: .DSW expects 16-bit data, 70000 is out of range!\n"},
      {".dsw 70000, 1", FAILED, "",
       "DIRECTIVE_ERROR: .DSW expects a 16-bit positive integer as size, 70000 is out of range!\n"},
      {".dsw x, 1", FAILED, "", "INPUT_ERROR: .DSW needs size.\n"},
      {".DSW 2, lab", SUCCEEDED, "rlab rlab k2 ", ""},
      {".DSL 2, -8388608", SUCCEEDED, "h2 -8388608 k2 ", ""},
      {".DSL 1, 16777216", FAILED, "", "DIRECTIVE_ERROR: .DSL expects 24-bit data, 16777216 is out of range!\n"},
      {".DSL 2, lab", SUCCEEDED, "qlab qlab k2 ", ""},
      {".DSL 0, 1", FAILED, "",
       "DIRECTIVE_ERROR: .DSL expects a 16-bit positive integer as size, 0 is out of range!\n"},
      {".DSL 1, \"s\"", FAILED, "", "INPUT_ERROR: .DSL needs data.\n"},
      {".DSD 2, -1", SUCCEEDED, "w2 -1 k2 ", ""},
      {".DSD 2, lab", SUCCEEDED, "Vlab Vlab k2 ", ""},
      {".dsd \"s\", 1", FAILED, "", "INPUT_ERROR: .DSD needs size.\n"},
      {".DSD 1", FAILED, "", "INPUT_ERROR: .DSD needs data.\n"},
  });
}

// Every placed copy of a pending calculation has its own stack, and each
// further copy refers to the first one.
TEST_F(DataDirectives, FilledCalculationsGetOneStackPerCopy) {
  // The symbol is unknown in each source, so the calculation stays open and has to be stored as a
  // stack. The stream then names one stack per copy, such as "c0 c1 c2" for a count of 3.
  const struct {
    const char *source;
    const char *stream;
  } cases[] = {
      {".DSW 2, unknown+1", "C0 C1 k2 "},
      {".DSB 3, unknown*2", "c0 c1 c2 k2 "},
      {".DSL 2, unknown-1", "T0 T1 k2 "},
      {".DSD 2, unknown|1", "U0 U1 k2 "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    TearDown();
    SetUp();
    ASSERT_EQ(run(c.source), SUCCEEDED) << messages;
    EXPECT_EQ(stream_text(), c.stream);
    stack *first = stack_get(0, 0);
    ASSERT_NE(first, nullptr);
    // Stack 0 carries the calculation itself, with its operands and operator, so it has more than
    // one item.
    EXPECT_GT(first->item_count, 1);
    // Starts at 1 to skip the original. For a count of 3 this visits stacks 1 and 2.
    for (int32_t id = 1; id < s_stack_calculations_count; id++) {
      stack *copy = stack_get(id, 0);
      ASSERT_NE(copy, nullptr);
      // Has to hold before the first item is looked at, hence the fatal check.
      ASSERT_EQ(copy->item_count, 1);
      EXPECT_EQ(copy->stack_items[0].type, ITEM_KIND_STACK);
      // The value is the number of the stack referred to, here 0 for the first copy.
      EXPECT_EQ(copy->stack_items[0].value, 0.0);
    }
  }
}

// Two digits make one byte, in either case and with or without quotes: "0aFf" gives 10 and 255,
// and a bare 0102 gives 1 and 2, not a decimal number.
TEST_F(DataDirectives, HexStrings) {
  // An odd length is refused before anything is written, but a wrong digit is found only when its
  // pair is reached, so "01x2" has already written d1. In the BLOCK form each line break writes
  // its marker between the bytes, and .endhex closes the block on its own line.
  run_cases({
      {".HEX \"0aFf\" 00FF1A", SUCCEEDED, "d10 d255 d0 d255 d26 k2 ", ""},
      {".HEX AB, 12", SUCCEEDED, "d171 d18 k2 ", ""},
      {".HEX \"0a1\"", FAILED, "", "INPUT_ERROR: The string length for .HEX must be a multiple of 2.\n"},
      {".HEX \"0G\"", FAILED, "", "DIRECTIVE_ERROR: 'G' does not belong to a hexadecimal value!\n"},
      {".HEX \"G0\"", FAILED, "", "DIRECTIVE_ERROR: 'G' does not belong to a hexadecimal value!\n"},
      {".HEX \"01x2\"", FAILED, "d1 ", "DIRECTIVE_ERROR: 'x' does not belong to a hexadecimal value!\n"},
      {".HEX", FAILED, "", "INPUT_ERROR: .HEX needs data.\n"},
      {".HEX $FF", FAILED, "", "INPUT_ERROR: .HEX needs data in string format.\n"},
      {".HEX BLOCK\n  0102\n  \"aB\" 03\n.endhex", SUCCEEDED, "k2 d1 d2 k3 d171 d3 k4 k5 ", ""},
      {".HEX BLOCK\n  \"012\"\n.ENDHEX", FAILED, "k2 ",
       "INPUT_ERROR: The string length for .HEX must be a multiple of 2.\n"},
  });
}

// The digit-string mode ends with the directive, a failed one too.
TEST_F(DataDirectives, HexLeavesNumbersAsNumbers) {
  // Two of these succeed and two fail, once in the plain and once in the BLOCK form, so each way
  // out of the directive is covered.
  for (const char *source : {".HEX 0102", ".HEX BLOCK\n01\n.ENDHEX", ".HEX \"0a1\"", ".HEX BLOCK\n\"012\"\n.ENDHEX"}) {
    SCOPED_TRACE(source);
    TearDown();
    SetUp();
    // The result is ignored because only the mode left behind matters here.
    run(source);
    EXPECT_EQ(input_number_return_digits_as_string, 0);
    std::string text = " 10\n";
    // The text is replaced by hand, since run() would hand the number to the dispatcher and this
    // test needs input_number itself.
    std::free(source_text);
    source_text = static_cast<char *>(std::malloc(text.size()));
    std::memcpy(source_text, text.data(), text.size());
    source_size = static_cast<int32_t>(text.size());
    source_cursor = 0;
    // If the digit mode were still on, 10 would come back as a string of digits and not as a
    // number.
    EXPECT_EQ(input_number(), SUCCEEDED);
    EXPECT_EQ(number_value, 10);
  }
}

// The width is repeated in front of each value, so ".BITS 2 1 2" writes "+2 a1 +2 a2". Three bits
// hold at most 7, and 8 is refused. A negative value counts by its 32-bit pattern: -1 is too wide
// for 4 bits but fits 32.
TEST_F(DataDirectives, BitFields) {
  // A width without data is accepted and writes only the line marker. Labels and calculations
  // follow their width like numbers do, as b and c commands, and .ENDBITS writes +999.
  run_cases({
      {".BITS 3 7", SUCCEEDED, "+3 a7 k2 ", ""},
      {".BITS 3 8", FAILED, "",
       "DIRECTIVE_ERROR: We are defining 3 bits, but the given value $8 (8) uses more bits!\n"},
      {".BITS 4, -1", FAILED, "",
       "DIRECTIVE_ERROR: We are defining 4 bits, but the given value $ffffffff (-1) uses more bits!\n"},
      {".BITS 32, -1", SUCCEEDED, "+32 a-1 k2 ", ""},
      // Without the comma the operand is the expression 32 - 1: 31 bits and no value.
      {".BITS 32 -1", SUCCEEDED, "k2 ", ""},
      {".BITS 31 $7FFFFFFF", SUCCEEDED, "+31 a2147483647 k2 ", ""},
      {".BITS 4 DATA 15, lab, x+1", SUCCEEDED, "+4 a15 +4 blab +4 c0 k2 ", ""},
      {".BITS 5", SUCCEEDED, "k2 ", ""},
      {".BITS 0 1", FAILED, "", "DIRECTIVE_ERROR: The number of bits needs to be between 1 and 32.\n"},
      {".BITS 33 1", FAILED, "", "DIRECTIVE_ERROR: The number of bits needs to be between 1 and 32.\n"},
      {".BITS n 1", FAILED, "", "DIRECTIVE_ERROR: .BITS needs an immediate value for the number of bits.\n"},
      {".BITS 8 \"a\"", FAILED, "",
       "DIRECTIVE_ERROR: .BITS data must be immediate values, address labels or calculation stacks.\n"},
      {".BITS 2 1 2\n.ENDBITS", SUCCEEDED, "+2 a1 +2 a2 k2 +999 k3 ", ""},
  });
}

// A row may hold at most 255 bytes: ds 254 with db fits, ds 255 with db does not. .DATA can stop
// in mid-row and go on later, while .ROW has to start at the first column and give exactly one
// row.
TEST_F(DataDirectives, Tables) {
  // With columns db and dw, ".DATA 1, 2, 3" fills a row and one column of the next; ".DATA 4"
  // completes it, so .ROW is allowed again. Packing puts the first character highest and fills
  // with zeros: "A" in a word is 65 * 256 = 16640, and "AB" in a double word is 16706 * 65536 =
  // 1094844416. An empty string or one longer than its column is refused. A .ROW with too many
  // values fails only after they have been written.
  run_cases({
      {".TABLE ds 255, db", FAILED, "", "DIRECTIVE_ERROR: .TABLE is out of size.\n"},
      {".TABLE dsw 256", FAILED, "", "DIRECTIVE_ERROR: .TABLE is out of size.\n"},
      {".TABLE ds 254, db\n.DATA 1", SUCCEEDED, "k2 d1 k3 ", ""},
      {".TABLE db, dw\n.ROW 1, 2, 3", FAILED, "k2 d1 y2 d3 ",
       "INPUT_ERROR: .ROW needs exactly one row of data, no more, no less.\n"},
      {".TABLE db, db\n.ROW 1, 2, 3, 4", FAILED, "k2 d1 d2 d3 d4 ",
       "INPUT_ERROR: .ROW needs exactly one row of data, no more, no less.\n"},
      {".TABLE db, dw\n.DATA 1, 2, 3\n.DATA 4\n.ROW 5, 6", SUCCEEDED, "k2 d1 y2 d3 k3 y4 k4 d5 y6 k5 ", ""},
      {".TABLE db, dw\n.DATA 1\n.ROW 2, 3", FAILED, "k2 d1 k3 ",
       "DIRECTIVE_ERROR: .ROW cannot be used here. .DATA needs to be used again to give the remaining of the row.\n"},
      // Labels carry the line, strings are packed left-aligned.
      {".TABLE BYTE, Word, dl, dd, addr\n.ROW \"A\", \"A\", lab, x+1, \"AB\"", SUCCEEDED,
       "k2 d65 y16640 k2 qlab U0 y16706 k3 ", ""},
      {".TABLE byt, faraddr, long, dsd 2\n.ROW lab1, \"ABC\", 16777215, \"ABCD\", \"AB\"", SUCCEEDED,
       "k2 k2 Qlab1 z4276803 z16777215 u1094861636 u1094844416 k3 ", ""},
      {".TABLE dsb 1, dsw 1, dsl 1, dd\n.ROW l1, l2, l3, l4", SUCCEEDED, "k2 k2 Ql1 k2 rl2 k2 ql3 k2 Vl4 k3 ", ""},
      {".TABLE dw\n.ROW \"ABC\"", FAILED, "k2 ",
       "INPUT_ERROR: .ROW was expecting a word (2 bytes), got 3 bytes instead.\n"},
      {".TABLE db\n.data \"\"", FAILED, "k2 ", "INPUT_ERROR: .data was expecting a byte, got 0 bytes instead.\n"},
      {".TABLE db\n.DATA \"ab\"", FAILED, "k2 ", "INPUT_ERROR: .DATA was expecting a byte, got 2 bytes instead.\n"},
      {".TABLE dl\n.ROW \"ABCD\"", FAILED, "k2 ",
       "INPUT_ERROR: .ROW was expecting a long (3 bytes), got 4 bytes instead.\n"},
      {".TABLE dd\n.ROW \"ABCDE\"", FAILED, "k2 ",
       "INPUT_ERROR: .ROW was expecting a double word (4 bytes), got 5 bytes instead.\n"},
      {".TABLE db\n.ROW 300", FAILED, "k2 ", "DIRECTIVE_ERROR: .ROW expects 8-bit data, 300 is out of range!\n"},
      {".TABLE dw\n.ROW 65536", FAILED, "k2 ", "DIRECTIVE_ERROR: .ROW expects 16-bit data, 65536 is out of range!\n"},
      {".TABLE dl\n.ROW -8388609", FAILED, "k2 ",
       "DIRECTIVE_ERROR: .ROW expects 24-bit data, -8388609 is out of range!\n"},
      {".TABLE dd\n.ROW -2147483648", SUCCEEDED, "k2 u-2147483648 k3 ", ""},
      {".TABLE db\n.DATA", FAILED, "k2 ", "INPUT_ERROR: .DATA needs data.\n"},
      {".TABLE foo", FAILED, "", "DIRECTIVE_ERROR: Unknown symbol \"foo\".\n"},
      {".TABLE db, 5", FAILED, "", "DIRECTIVE_ERROR: Unknown symbol.\n"},
      {".TABLE", FAILED, "", "INPUT_ERROR: .TABLE needs data.\n"},
      {".TABLE DsW", FAILED, "", "INPUT_ERROR: DsW needs size.\n"},
      {".ROW 1", FAILED, "", "DIRECTIVE_ERROR: .TABLE needs to be defined before .ROW can be used.\n"},
      {".data 1", FAILED, "", "DIRECTIVE_ERROR: .TABLE needs to be defined before .data can be used.\n"},
      // A new .TABLE starts its rows at the first column again.
      {".TABLE db, db\n.DATA 1\n.TABLE dw\n.ROW 2", SUCCEEDED, "k2 d1 k3 k4 y2 k5 ", ""},
  });
}

// The two directives treat integers differently: .ASC takes 0 to 255, .ASCSTR takes -128 to 255.
// String bytes above 127 stay unsigned here, so "\xff" is d255, where .DB writes d-1.
TEST_F(DataDirectives, Strings) {
  // The warning comes each time a directive runs without a table, ahead of any error and even when
  // .ASC has no data.
  run_cases({
      {".ASC \"Az\", 65, 255", SUCCEEDED, "d65 d122 d65 d255 k2 ",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"},
      {".ASC \"a\"\n.ASC \"b\"", SUCCEEDED, "d97 k2 d98 k3 ",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"},
      {".ASC", SUCCEEDED, "k2 ", "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"},
      {".ASC 300", FAILED, "",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"
       "INPUT_ERROR: .ASC needs string / byte (0-255) data.\n"},
      {".asc -1", FAILED, "",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"
       "INPUT_ERROR: .asc needs string / byte (0-255) data.\n"},
      {".ASC lab", FAILED, "",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"
       "INPUT_ERROR: .ASC needs string / byte (0-255) data.\n"},
      {".ASCSTR -1, -128, 255, \"\\xff\"", SUCCEEDED, "d-1 d-128 d255 d255 k2 ",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"},
      {".ASCSTR 256", FAILED, "",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"
       "INPUT_ERROR: Expected a byte value between -128 and 255, got 256.\n"},
      {".ASCSTR -129", FAILED, "",
       "WARNING: No .ASCIITABLE defined. Using the default n->n -mapping.\n"
       "INPUT_ERROR: Expected a byte value between -128 and 255, got -129.\n"},
  });
}

// A defined character table maps strings and .ASC integers, but not .ASCSTR integers.
TEST_F(DataDirectives, StringsThroughTheCharacterTable) {
  // A reversed table makes mapped and unmapped values easy to tell apart: "A" is 65 and becomes
  // 190, and 1 becomes 254 through .ASC but stays 1 through .ASCSTR.
  for (int i = 0; i < 256; i++)
    ascii_table[i] = static_cast<uint8_t>(255 - i);
  // The flag also keeps the default-mapping warning away, which the empty messages below confirm.
  ascii_table_defined = 1;
  EXPECT_EQ(run(".ASC \"A\", 1\n.ASCSTR \"A\", 1"), SUCCEEDED);
  EXPECT_EQ(stream_text(), "d190 d254 k2 d190 d1 k3 ");
  EXPECT_EQ(messages, "");
}

// Each value is min + output % (max - min + 1). For 0 to 9 the first three outputs end in 2, 2 and
// 4, which gives "d2 d2 d4". For -5 to 5 the remainders by 11 are 6, 3, 10 and 9, which gives 1,
// -2, 5 and 4.
TEST_F(DataDirectives, RandomData) {
  // The published first outputs of the generator for seed 5489 are
  // 3499211612, 581869302, 3890346734, 3586334585.
  const struct {
    const char *source;
    int result;
    const char *stream;
    const char *messages;
  } cases[] = {
      {".DBRND COUNT 3 MIN 0 MAX 9", SUCCEEDED, "d2 d2 d4 k2 ", ""},
      {".DBRND 3, 0, 9", SUCCEEDED, "d2 d2 d4 k2 ", ""},
      {".dwrnd 4, -5, 5", SUCCEEDED, "y1 y-2 y5 y4 k2 ", ""},
      {".DBRND 1, 0, 1000", FAILED, "", ".DBRND: Expected a 8-bit value, computed 897.\n"},
      {".DWRND 2, 0, 100000", FAILED, "", ".DWRND: Expected a 16-bit value, computed 76621.\n"},
      {".DBRND 4, 5, 5", FAILED, "", "DIRECTIVE_ERROR: .DBRND needs that min < max.\n"},
      {".DBRND 0, 1, 2", FAILED, "", "DIRECTIVE_ERROR: .DBRND needs that the number of random numbers is > 0.\n"},
      {".DBRND n, 1, 2", FAILED, "", "DIRECTIVE_ERROR: .DBRND needs the number of random numbers.\n"},
      {".DWRND 1, m, 2", FAILED, "", "DIRECTIVE_ERROR: .DWRND needs the min value.\n"},
      {".DWRND 1, 1", FAILED, "", "DIRECTIVE_ERROR: .DWRND needs the max value.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    TearDown();
    SetUp();
    // Seeded again for every case, so each one starts from the same first output whatever ran
    // before it.
    random_seed(5489);
    // The computed value is checked and not the limits: a maximum of 1000 is accepted for bytes,
    // and the run fails only because the first value is 897.
    EXPECT_EQ(run(c.source), c.result);
    EXPECT_EQ(stream_text(), c.stream);
    EXPECT_EQ(messages, c.messages);
  }
}

// The operands are the starting angle in degrees, the number of additional angles, the step, the
// factor and the offset. One value more than the second operand is written: "0, 3, 90, 100, 0"
// visits 0, 90, 180 and 270 degrees and gives 0, 100, 0 and -100.
TEST_F(DataDirectives, SineAndCosineTables) {
  // Angles past a full turn wrap, so 450 gives the same as 90. The result is cut toward zero after
  // the offset is added: cos 180 * 1000 + 0.5 is -999.5 and becomes -999. The range check comes
  // last, on the finished number, with the same limits as .DB and .DW. The number of additional
  // angles has to be a whole number, and 0 gives a single value.
  run_cases({
      {".DBSIN 0, 3, 90, 100, 0", SUCCEEDED, "d0 d100 d0 d-100 k2 ", ""},
      {".DBSIN ANGLE 450, 0, 0, 100, 0", SUCCEEDED, "d100 k2 ", ""},
      {".DBSIN 0, 4, 180, 100, 0.5", SUCCEEDED, "d0 d0 d0 d0 d0 k2 ", ""},
      {".DBSIN 30, 1, 360, 10, 0.5", SUCCEEDED, "d5 d5 k2 ", ""},
      {".DBCOS 0, 2, 90, 100, 27", SUCCEEDED, "d127 d27 d-73 k2 ", ""},
      {".dwcos 0, 1, 180, 1000, 0.5", SUCCEEDED, "y1000 y-999 k2 ", ""},
      {".DWSIN 90, 0, 0, 65535, 0", SUCCEEDED, "y65535 k2 ", ""},
      {".dwsin 90, 0, 0, 65536, 0", FAILED, "", ".dwsin: Expected a 16-bit value, computed 65536.\n"},
      {".DWCOS 180, 0, 0, 32769, 0", FAILED, "", ".DWCOS: Expected a 16-bit value, computed -32769.\n"},
      {".DBSIN 90, 0, 0, 300, 0", FAILED, "", ".DBSIN: Expected a 8-bit value, computed 300.\n"},
      {".DBSIN 270, 1, 90, 128, 0", SUCCEEDED, "d-128 d0 k2 ", ""},
      {".DBSIN lab, 0, 0, 1, 0", FAILED, "", "DIRECTIVE_ERROR: .DBSIN needs a value for starting angle.\n"},
      {".DBSIN 0, -1, 0, 1, 0", FAILED, "",
       "DIRECTIVE_ERROR: .DBSIN needs an non-negative integer value for additional angles.\n"},
      {".DBSIN 0, 1.5, 0, 1, 0", FAILED, "",
       "DIRECTIVE_ERROR: .DBSIN needs an non-negative integer value for additional angles.\n"},
      {".DBSIN 0, 1, s, 1, 0", FAILED, "", "DIRECTIVE_ERROR: .DBSIN needs a value for angle step.\n"},
      {".DBSIN 0, 1, 1, m, 0", FAILED, "", "DIRECTIVE_ERROR: .DBSIN needs a value to multiply the result with.\n"},
      {".DBCOS 0, 1, 1, 1", FAILED, "", "DIRECTIVE_ERROR: .DBCOS needs a value to add to the result.\n"},
  });
}

}  // namespace
