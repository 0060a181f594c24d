// The internal data stream: what the writers write and the shared reader
// reads back, seen through the stream's text form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backend.h"

namespace {

struct expected_command {
  const char *text;  // in the text form
  // 0 marks a row that yields no record, so the reading loop passes over it.
  char letter;
  // In reading order. A sign may be the command letter itself: "-9 " is the command '-' with the
  // number 9, while "e12 -1 " holds 12 and -1.
  std::vector<int32_t> numbers;
  // Empty, not null, when the command has no name, since it goes through strlen.
  const char *name;
  // Set for '+' when a second part follows its first number: "+8 a-1 " gives 'a' with the numbers
  // 8 and -1, while "+999 " gives 0.
  char bits_kind;
};

// One row per command of the format, the ones this assembler never writes
// included, with odd but legal spacing where the format allows it.
const std::vector<expected_command> every_command = {
    {" ", 0, {}, "", 0},  // a lone blank is a no-op, never a record
    {"E ", 'E', {}, "", 0},
    {"f3 ", 'f', {3}, "", 0},
    {"k12 ", 'k', {12}, "", 0},
    {"t0 ", 't', {0}, "", 0},
    {"t1 name.space ", 't', {1}, "name.space", 0},
    {"B2 1 ", 'B', {2, 1}, "", 0},
    {"O-16 ", 'O', {-16}, "", 0},
    {"b64 ", 'b', {64}, "", 0},
    {"S7 ", 'S', {7}, "", 0},
    {"A7 32768 ", 'A', {7, 32768}, "", 0},
    {"s ", 's', {}, "", 0},
    {"Lloop ", 'L', {}, "loop", 0},
    {"Ysym ", 'Y', {}, "sym", 0},
    {"Z ", 'Z', {}, "", 0},
    {"d-128 ", 'd', {-128}, "", 0},
    {"y 697 ", 'y', {697}, "", 0},  // a blank after the letter reads the same
    {"y697 ", 'y', {697}, "", 0},
    {"z16777215 ", 'z', {16777215}, "", 0},
    {"u-2147483648 ", 'u', {INT32_MIN}, "", 0},
    {"x4 255 ", 'x', {4, 255}, "", 0},
    {"o-3 0 ", 'o', {-3, 0}, "", 0},
    {"X2 4660 ", 'X', {2, 4660}, "", 0},
    {"h3 1 ", 'h', {3, 1}, "", 0},
    {"w5 2147483647 ", 'w', {5, INT32_MAX}, "", 0},
    {"D0 1 16 32 ", 'D', {0, 1, 16, 32}, "", 0},
    {"c1 ", 'c', {1}, "", 0},
    {"C2 ", 'C', {2}, "", 0},
    {"T3 ", 'T', {3}, "", 0},
    {"U4 ", 'U', {4}, "", 0},
    {"{5 ", '{', {5}, "", 0},
    {")64 6 ", ')', {64, 6}, "", 0},
    {"~7 ", '~', {7}, "", 0},
    {"!8 ", '!', {8}, "", 0},
    {"-9 ", '-', {9}, "", 0},
    {"N3 10 ", 'N', {3, 10}, "", 0},
    {"H1 11 ", 'H', {1, 11}, "", 0},
    {"a12 ", 'a', {12}, "", 0},
    {"Rlab ", 'R', {}, "lab", 0},
    {"Qlab ", 'Q', {}, "lab", 0},
    {"rlab ", 'r', {}, "lab", 0},
    {"qlab ", 'q', {}, "lab", 0},
    {"Vlab ", 'V', {}, "lab", 0},
    {"Flab ", 'F', {}, "lab", 0},
    {"(19 target ", '(', {19}, "target", 0},
    {"*even ", '*', {}, "even", 0},
    {"?second ", '?', {}, "second", 0},
    {"Mthird ", 'M', {}, "third", 0},
    {"n7 top ", 'n', {7}, "top", 0},
    {"K3 ten ", 'K', {3}, "ten", 0},
    {"W5 bits ", 'W', {5}, "bits", 0},
    {"lnear ", 'l', {}, "near", 0},
    {"m10 far ", 'm', {10}, "far", 0},
    {"@2 pcrel ", '@', {2}, "pcrel", 0},
    {"+8 a-1 ", '+', {8, -1}, "", 'a'},
    {"+3 bfield ", '+', {3}, "field", 'b'},
    {"+32 c13 ", '+', {32, 13}, "", 'c'},
    {"+999 ", '+', {999}, "", 0},
    {". ", '.', {}, "", 0},
    {"v4 ", 'v', {4}, "", 0},
    {"P ", 'P', {}, "", 0},
    {"p ", 'p', {}, "", 0},
    {"g1 ", 'g', {1}, "", 0},
    {"G ", 'G', {}, "", 0},
    {"e12 -1 ", 'e', {12, -1}, "", 0},
    {"i0 my_macro ", 'i', {0}, "my_macro", 0},
    {"I0 my_macro ", 'I', {0}, "my_macro", 0},
    {"j ", 'j', {}, "", 0},
    {"J ", 'J', {}, "", 0},
};

// The bytes the writer gives a number (those of a BYTE command after its op).
std::string number_bytes(int32_t value) {
  data_stream.clear();
  stream_command(stream_op::BYTE, value);
  return stream_bytes().substr(1);
}

}  // namespace

TEST(StreamReader, ReadsEveryCommandOfTheFormat) {
  data_stream.clear();
  std::string shown;  // the text form as stream_text gives it back
  for (const expected_command &command : every_command) {
    ASSERT_EQ(stream_append_text(command.text), SUCCEEDED) << command.text;
    if (command.letter != 0)
      shown += std::strcmp(command.text, "y 697 ") == 0 ? "y697 " : command.text;
  }
  stream_cursor cursor;
  stream_record record;
  for (const expected_command &command : every_command) {
    if (command.letter == 0)
      continue;
    ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << command.text;
    EXPECT_EQ(static_cast<char>(record.letter), command.letter) << command.text;
    ASSERT_EQ(record.number_count, static_cast<int32_t>(command.numbers.size())) << command.text;
    for (size_t i = 0; i < command.numbers.size(); i++)
      EXPECT_EQ(record.numbers[i], command.numbers[i]) << command.text;
    EXPECT_STREQ(record.name, command.name) << command.text;
    EXPECT_EQ(record.name_length, static_cast<int32_t>(strlen(command.name))) << command.text;
    EXPECT_EQ(static_cast<char>(record.bits_kind), command.bits_kind) << command.text;
  }
  EXPECT_EQ(stream_read_command(&cursor, &record), STREAM_END);
  EXPECT_EQ(stream_cursor_place(cursor), stream_end());
  EXPECT_EQ(stream_text(), shown);
}

TEST(StreamReader, ContinuesWhereItStoppedAfterTheStreamGrew) {
  data_stream.clear();
  stream_line_mark(1);
  stream_cursor cursor;
  stream_record record;
  ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED);
  EXPECT_EQ(stream_read_command(&cursor, &record), STREAM_END);
  // A long command after the stream was read to its end.
  std::string long_name(MAX_NAME_LENGTH, 'n');
  stream_command_text(stream_op::LABEL, long_name.c_str());
  ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED);
  EXPECT_EQ(record.letter, stream_op::LABEL);
  EXPECT_EQ(record.name, long_name);
  EXPECT_EQ(stream_read_command(&cursor, &record), STREAM_END);
}

// Every command form cut short at each of its bytes is a damaged stream,
// never a shorter command; so are numbers and names out of their bounds.
TEST(StreamReader, DamagedStreamsAreReportedNotMisread) {
  const std::string whole_forms[] = {
      "k300 ",  "x4 255 ",       "D0 1 2 70000 ", "Lname ",     "(5 target ",
      "t1 ns ", "y-2147483648 ", "+8 a5 ",        "+8 bfield ", "+999 ",
  };
  for (const std::string &form : whole_forms) {
    data_stream.clear();
    ASSERT_EQ(stream_append_text(form), SUCCEEDED) << form;
    const std::string whole = stream_bytes();
    for (size_t cut = 1; cut < whole.size(); cut++) {
      stream_set_bytes(whole.substr(0, cut));
      stream_cursor cursor;
      stream_record record;
      EXPECT_EQ(stream_read_command(&cursor, &record), FAILED) << form << " cut at " << cut;
      EXPECT_EQ(static_cast<char>(record.letter), form[0]) << form << " cut at " << cut;
    }
  }
  struct damaged {
    std::string bytes;
    int result;
    char letter;
  };
  const std::string over_32_bits = "\xFF\xFF\xFF\xFF\x1F";
  const std::string too_long(MAX_NAME_LENGTH + 1, 'x');
  const damaged cases[] = {
      {"d" + over_32_bits, FAILED, 'd'},
      {"L" + number_bytes(0) + std::string(1, '\0'), FAILED, 'L'},
      {"L" + number_bytes(3) + "abcd", FAILED, 'L'},  // no NUL after the name
      {"L" + number_bytes(MAX_NAME_LENGTH + 1) + too_long + std::string(1, '\0'), FAILED, 'L'},
      {"+" + number_bytes(8) + "q" + number_bytes(5), STREAM_UNKNOWN_BITS_KIND, '+'},
      {"%" + number_bytes(12), STREAM_UNKNOWN_COMMAND, '%'},
  };
  for (const damaged &c : cases) {
    stream_set_bytes(c.bytes);
    stream_cursor cursor;
    stream_record record;
    EXPECT_EQ(stream_read_command(&cursor, &record), c.result) << c.letter;
    EXPECT_EQ(static_cast<char>(record.letter), c.letter);
  }
  // The text form shows where a stream stops making sense.
  data_stream.clear();
  stream_line_mark(3);
  stream_append_bytes("x", 1);
  EXPECT_EQ(stream_text(), "k3 ?");
  // A text form that is damaged goes in as it stands from there on.
  data_stream.clear();
  EXPECT_EQ(stream_append_text("k1 x4 "), FAILED);
  EXPECT_EQ(stream_bytes().substr(stream_bytes().size() - 3), "x4 ");
}

TEST(StreamReader, UnknownLetterIsSkippableByTheReadersThatIgnoreIt) {
  stream_set_bytes("%");
  stream_line_mark(3);
  stream_cursor cursor;
  stream_record record;
  ASSERT_EQ(stream_read_command(&cursor, &record), STREAM_UNKNOWN_COMMAND);
  ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED);
  EXPECT_EQ(record.letter, stream_op::LINE);
  EXPECT_EQ(record.numbers[0], 3);
}

TEST(StreamWriter, WritesEachCommandFormExactlyAndReadsItBack) {
  data_stream.clear();
  stream_command2(stream_op::BANK_SLOT, 0, 0);
  stream_command(stream_op::ORIGIN, 0);
  stream_command_bare(stream_op::FILE_END);
  stream_command(stream_op::NAMESPACE, 0);
  stream_command_int_text(stream_op::NAMESPACE, 1, "ns");
  stream_command(stream_op::WORD, -1);
  stream_command(stream_op::VALUE_32, INT32_MIN);
  stream_command2(stream_op::SKIP, -2, 0);
  stream_command4(stream_op::INCBIN, 1, 0, 5, 10);
  stream_command_int_text(stream_op::REF_CP1610_BRANCH, 19, "label");
  stream_command2(stream_op::CALC_CP1610_BRANCH, 64, 12);
  stream_command_text_pair(stream_op::LABEL, "SECTIONSTART_", "main");
  stream_bits_label(4, "field");
  stream_bits(3, bits_op::VALUE, 6);
  stream_bits(5, bits_op::STACK, 2);
  stream_command(stream_op::BITS, BITS_FINISH);
  stream_command_pair(stream_op::LINE, 12, stream_op::WORD, -7);
  const std::string expected =
      "B0 0 O0 E t0 t1 ns y-1 u-2147483648 o-2 0 D1 0 5 10 (19 label )64 12 LSECTIONSTART_main +4 bfield +3 a6 "
      "+5 c2 +999 k12 y-7 ";
  EXPECT_EQ(stream_text(), expected);

  const char letters[] = {'B', 'O', 'E', 't', 't', 'y', 'u', 'o', 'D', '(', ')', 'L', '+', '+', '+', '+', 'k', 'y'};
  stream_cursor cursor;
  stream_record record;
  for (char letter : letters) {
    ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << letter;
    EXPECT_EQ(static_cast<char>(record.letter), letter);
  }
  EXPECT_EQ(stream_read_command(&cursor, &record), STREAM_END);
}

// Every byte length of a number, both signs and the ends of the range, read
// back exactly (the short path of the reader and the general one alike).
TEST(StreamWriter, NumbersOfEveryLengthReadBackExactly) {
  std::vector<int32_t> values = {0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (int64_t p = 1; p <= (int64_t{1} << 31); p *= 2)
    for (int64_t v : {p - 1, p, p + 1})
      if (v <= INT32_MAX) {
        values.push_back(static_cast<int32_t>(v));
        values.push_back(static_cast<int32_t>(-v));
      }
  for (size_t i = 0; i < values.size(); i++) {
    const int32_t v = values[i];
    const int32_t other = values[(i + 1) % values.size()];
    data_stream.clear();
    stream_command(stream_op::WORD, v);
    stream_command2(stream_op::FILL_8, v, other);
    stream_command(stream_op::LINE, v);
    stream_cursor cursor;
    stream_record record;
    ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << v;
    EXPECT_EQ(record.numbers[0], v);
    ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << v;
    EXPECT_EQ(record.numbers[0], v);
    EXPECT_EQ(record.numbers[1], other);
    ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << v;
    EXPECT_EQ(record.numbers[0], v);
    EXPECT_EQ(stream_read_command(&cursor, &record), STREAM_END) << v;
    const std::string w = std::to_string(v);
    EXPECT_EQ(stream_text(), "y" + w + " x" + w + " " + std::to_string(other) + " k" + w + " ") << v;
  }
}

// Line marks: runs of consecutive lines and jumps (back, down to 0, negative,
// to the end of the range) between the runs.
TEST(StreamWriter, LineMarksMatchTheGeneralCommandAcrossCarriesAndJumps) {
  const int32_t run_starts[] = {0, 1, 8, 98, 5, 998, 0, 9998, -3, 99999998, 1, 999999998, 2147483645, 7, -1};
  std::string expected;
  data_stream.clear();
  for (int32_t start : run_starts) {
    for (int64_t line = start; line < int64_t{start} + 3 && line <= INT32_MAX; line++) {
      stream_line_mark(static_cast<int32_t>(line));
      expected += "k" + std::to_string(line) + " ";
    }
  }
  stream_line_mark(INT32_MAX);
  stream_line_mark(INT32_MIN);
  stream_line_mark(INT32_MIN + 1);
  expected +=
      "k" + std::to_string(INT32_MAX) + " k" + std::to_string(INT32_MIN) + " k" + std::to_string(INT32_MIN + 1) + " ";
  EXPECT_EQ(stream_text(), expected);
}

// A line mark of the next line or the same one is kept in a byte, relative to
// the last mark written: a rollback, raw bytes or a cleared stream leave no
// last mark to count from, and a text from a place counts from the marks
// before it.
TEST(StreamWriter, LineMarksKeptRelativeToTheLastReadBackWhole) {
  data_stream.clear();
  stream_line_mark(5);
  size_t before = stream_end();
  stream_line_mark(6);
  EXPECT_EQ(stream_end() - before, 1u);
  before = stream_end();
  stream_line_mark(6);
  EXPECT_EQ(stream_end() - before, 1u);
  const size_t saved = stream_end();
  stream_line_mark(7);
  stream_truncate(saved);
  stream_command_pair(stream_op::LINE, 7, stream_op::WORD, 1);
  EXPECT_EQ(stream_text(), "k5 k6 k6 k7 y1 ");
  EXPECT_EQ(stream_text(saved), "k7 y1 ");
  ASSERT_EQ(stream_append_text("k20 "), SUCCEEDED);
  stream_line_mark(8);
  EXPECT_EQ(stream_text(), "k5 k6 k6 k7 y1 k20 k8 ");
  data_stream.clear();
  stream_command(stream_op::WORD, 2);
  stream_command(stream_op::LINE, 9);
  EXPECT_EQ(stream_text(), "y2 k9 ");
}

// Names up to the limit, on both sides of the writer's short-name buffer and
// of the reader's one-byte name length, after numbers of one and two bytes.
TEST(StreamWriter, NamesOfEveryLengthAreWrittenWhole) {
  for (size_t length : {1, 63, 64, 100, 127, 128, 129, 160, 200, static_cast<int>(MAX_NAME_LENGTH)}) {
    std::string name(length, 'n');
    name.back() = 'e';
    data_stream.clear();
    stream_command_text(stream_op::LABEL, name.c_str());
    stream_command_int_text(stream_op::REF_CP1610_BRANCH, -19, name.c_str());
    stream_command_int_text(stream_op::REF_12_BRANCH, 64, name.c_str());
    stream_bits_label(3, name.c_str());
    EXPECT_EQ(stream_text(), "L" + name + " (-19 " + name + " m64 " + name + " +3 b" + name + " ") << length;
  }
}

// A stream of several blocks: a command that does not fit in what is left of
// a block goes whole into the next, and every reader sees the commands as
// written, in order, across the ends of the blocks; a rollback may take back
// a block begun since; the reader that frees what it read sees the same.
TEST(StreamBlocks, CommandsAcrossBlocksReadBackInOrder) {
  data_stream.clear();
  const std::string long_name(MAX_NAME_LENGTH, 'n');
  std::string expected;
  // Each round is of a different length, so commands end at many offsets
  // near each block's end.
  for (int32_t i = 0; data_stream.size() < 4; i++) {
    stream_line_mark(i);
    stream_command(stream_op::WORD, i * 37);
    expected += "k" + std::to_string(i) + " y" + std::to_string(i * 37) + " ";
    if (i % 7 == 0) {
      stream_command_text(stream_op::LABEL, long_name.c_str());
      expected += "L" + long_name + " ";
    }
    if (i % 3 == 0) {
      stream_command4(stream_op::INCBIN, i, -i, 1 << 20, i % 11);
      expected += "D" + std::to_string(i) + " " + std::to_string(-i) + " 1048576 " + std::to_string(i % 11) + " ";
    }
  }
  EXPECT_EQ(stream_text(), expected);

  // A rollback to before a command that began a block.
  size_t saved = stream_end();
  const size_t blocks = data_stream.size();
  while (data_stream.size() == blocks)
    stream_command_text(stream_op::LABEL, long_name.c_str());
  stream_truncate(saved);
  EXPECT_EQ(data_stream.size(), blocks);
  EXPECT_EQ(stream_end(), saved);
  EXPECT_EQ(stream_text(saved), "");
  stream_command(stream_op::BYTE, 5);
  expected += "d5 ";
  EXPECT_EQ(stream_text(), expected);

  // The last reader, through both of its paths, frees each block it passes.
  stream_cursor cursor;
  cursor.frees_what_it_read = true;
  stream_record record;
  std::string read;
  for (;;) {
    int32_t value = 0;
    const stream_op op = stream_read_short(&cursor, &value);
    int result = SUCCEEDED;
    if (op != stream_op{})
      stream_short_record(op, value, &record);
    else
      result = stream_read_command_slow(&cursor, &record);
    if (result == STREAM_END)
      break;
    ASSERT_EQ(result, SUCCEEDED);
    read.push_back(static_cast<char>(record.letter));
    for (int32_t n = 0; n < record.number_count; n++)
      read += std::to_string(record.numbers[n]) + " ";
    if (record.name_length > 0)
      read += std::string(record.name, static_cast<size_t>(record.name_length)) + " ";
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(stream_cursor_place(cursor), stream_end());
  for (size_t b = 0; b + 1 < data_stream.size(); b++)
    EXPECT_EQ(data_stream[b].bytes, nullptr) << b;
  EXPECT_NE(data_stream.back().bytes, nullptr);
}

// A reader at the end of a full block goes on into the next one begun since.
TEST(StreamBlocks, ReaderAtTheEndGoesOnIntoABlockBegunSince) {
  data_stream.clear();
  const std::string long_name(MAX_NAME_LENGTH, 'n');
  stream_cursor cursor;
  stream_record record;
  int32_t labels = 0;
  while (data_stream.size() < 2) {
    stream_command_text(stream_op::LABEL, long_name.c_str());
    labels++;
    ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << labels;
    EXPECT_EQ(record.name, long_name);
    EXPECT_EQ(stream_read_command(&cursor, &record), STREAM_END) << labels;
  }
  EXPECT_EQ(cursor.block, 1u);
  EXPECT_EQ(stream_cursor_place(cursor), stream_end());
}

// The text form's numbers at the edges of 32 bits, with leading zeros and
// signs, go in exactly; one past the range is refused.
TEST(StreamText, NumbersAtTheEdgesOfTheRange) {
  struct number_case {
    const char *text;
    int result;
    int32_t value;
  };
  const number_case cases[] = {
      {"d999999999 ", SUCCEEDED, 999999999},
      {"d1000000000 ", SUCCEEDED, 1000000000},
      {"d2147483647 ", SUCCEEDED, INT32_MAX},
      {"d-2147483648 ", SUCCEEDED, INT32_MIN},
      {"d+17 ", SUCCEEDED, 17},
      {"d-0 ", SUCCEEDED, 0},
      {"d0000000000005 ", SUCCEEDED, 5},
      {"d-000000002147483648 ", SUCCEEDED, INT32_MIN},
      {"d-2147483649 ", FAILED, 0},
      {"d4294967296 ", FAILED, 0},
      {"d00000000002147483648 ", FAILED, 0},
  };
  for (const number_case &c : cases) {
    data_stream.clear();
    ASSERT_EQ(stream_append_text(c.text), c.result) << c.text;
    if (c.result == SUCCEEDED) {
      stream_cursor cursor;
      stream_record record;
      ASSERT_EQ(stream_read_command(&cursor, &record), SUCCEEDED) << c.text;
      EXPECT_EQ(record.numbers[0], c.value) << c.text;
    }
  }
}
