// The stream commands of RAM section bodies and structure instances, the
// member paths of .DSTRUCT and the label sizes of RAM section fields.
#include <string>

#include "directives_fixture.h"

namespace {

// Each test starts with an empty size list, default options and a fill byte of 0, because these
// globals outlive the test object. The table tests call TearDown and SetUp by hand for each row,
// so one row's structures and labels do not reach the next.
class StructuresTest : public DirectiveTest {
 protected:
  void SetUp() override {
    DirectiveTest::SetUp();
    label_sizeof_list.clear();
    options = {};
    emptyfill = 0;
  }
  void TearDown() override {
    label_sizeof_list.clear();
    options = {};
    DirectiveTest::TearDown();
  }
  // The stream a text writes, after its structure definitions have been read.
  std::string stream_of(const std::string &definitions, const std::string &text) {
    EXPECT_EQ(run(definitions), SUCCEEDED) << messages;
    // Dropping what the definitions wrote leaves the second run's output alone in the stream, so
    // expected strings begin at the tested text.
    data_stream.clear();
    EXPECT_EQ(run(text), SUCCEEDED) << messages;
    // The line marks of the fixture's closing line breaks.
    std::string stream = stream_text();
    for (;;) {
      // Cuts one trailing mark per round: "s k4 k5 " becomes "s k4 " and then "s ". The last " k"
      // counts as a mark when digits alone stand between it and the closing space, and that space
      // is kept.
      size_t mark = stream.rfind(" k", stream.size() - 1);
      if (mark == std::string::npos || stream.find_first_not_of("0123456789", mark + 2) != stream.size() - 1)
        break;
      stream.resize(mark + 1);
    }
    return stream;
  }
  // A missing name gives -1, which no caller here expects as a real value, so a missing definition
  // fails the comparison instead of crashing.
  static double value_of(const char *name) {
    const definition *d = find_definition(name);
    return d == nullptr ? -1 : d->value;
  }
};

// x takes byte 0 and y bytes 1 and 2, so an instance is 3 bytes long; the sizes, offsets and
// padding expected below follow from that.
const char *const PT = ".STRUCT pt\nx DB\ny DW\n.ENDST";

// Field labels stand at the .ENDS line; the space before each is reserved
// with "x", a move back into a union with "o", the space after the last
// label with "o"; SIZE padding holds the fill byte and is reserved once.
TEST_F(StructuresTest, RamBodyReservesFieldsAndWritesTheirLabels) {
  // In the third row pt fills 3 of the 5 bytes asked for, hence "x2 9" after y. In the union row
  // both labels stand at the start and "x4 0" follows, the size of the larger member. In the
  // .ALIGN row one byte of data and three of alignment make a single "x4 0".
  struct stream_case {
    const char *body;
    const char *stream;
  } cases[] = {
      {"a DB\nb DW\n", "S1 k1 k2 k3 k3 La x1 0 k3 Lb o2 0 s "},
      {".UNION\nw DW\n.NEXTU alt\nl DD\n.ENDU\nn DB\n", "S1 k1 k2 k3 k4 k5 k6 k7 k7 Lw k7 Lalt.l x4 0 k7 Ln o1 0 s "},
      {"obj INSTANCEOF pt SIZE 5\nz DB\n", "S1 k1 k2 k3 k3 Lobj k3 Lobj.x x1 0 k3 Lobj.y x2 0 x2 9 k3 Lz o1 0 s "},
      {"first DB\n.ALIGN 4\nsecond DB\n", "S1 k1 k2 k3 k4 k4 Lfirst x4 0 k4 Lsecond o1 0 s "},
  };
  for (const stream_case &c : cases) {
    SCOPED_TRACE(c.body);
    TearDown();
    SetUp();
    // Has to follow SetUp, which zeroes it. The nonzero value tells padding, written as 9, from
    // reserved field space, written as 0.
    emptyfill = 9;
    EXPECT_EQ(stream_of(PT, std::string(".RAMSECTION \"R\" ALIGN 4\n") + c.body + ".ENDS"), c.stream);
  }
}

TEST_F(StructuresTest, RamFieldsGetLabelSizesNewestLast) {
  ASSERT_EQ(run(std::string(PT) + "\n.RAMSECTION \"R\"\ncounter DW\nobj INSTANCEOF pt\n.ENDS"), SUCCEEDED) << messages;
  const char *const names[] = {"counter", "obj", "obj.x", "obj.y"};
  const int32_t sizes[] = {2, 3, 1, 2};
  // Stops the test on a wrong count, since the loop indexes four entries. obj is listed with its
  // whole size, 1 + 2 = 3, ahead of its members.
  ASSERT_EQ(label_sizeof_list.size(), 4u);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(label_sizeof_list[i].name, names[i]);
    EXPECT_EQ(label_sizeof_list[i].size, sizes[i]);
    EXPECT_EQ(value_of(("_sizeof_" + std::string(names[i])).c_str()), sizes[i]);
  }
}

TEST_F(StructuresTest, MinusSLeavesNoSizes) {
  options.sizeof_definitions_wanted = 0;
  ASSERT_EQ(run(std::string(PT) + "\n.RAMSECTION \"R\"\ncounter DW\n.ENDS"), SUCCEEDED) << messages;
  EXPECT_TRUE(label_sizeof_list.empty());
  EXPECT_EQ(find_definition("_sizeof_pt"), nullptr);
  EXPECT_EQ(find_definition("_sizeof_pt.x"), nullptr);
  EXPECT_EQ(find_definition("_sizeof_counter"), nullptr);
  // Turning sizes off leaves the member offsets defined: y still follows the one byte of x.
  EXPECT_EQ(value_of("pt.y"), 1);
}

// "_sizeof_" and "_paddingof_" names may have MAX_NAME_LENGTH characters,
// not one more; the check comes before the name is put together.
TEST_F(StructuresTest, SizeNamesStopAtTheNameLimit) {
  // "_sizeof_" has 8 characters, so this name fills the limit exactly and the next is one over.
  // "_paddingof_" has 11, hence the - 11 and - 10 further down.
  const std::string fits(MAX_NAME_LENGTH - 8, 'a');
  const std::string too_long(MAX_NAME_LENGTH - 7, 'b');
  captured_stream errors(2);
  EXPECT_EQ(define_member_size(fits, 3, 0, 0), SUCCEEDED);
  EXPECT_EQ(value_of(("_sizeof_" + fits).c_str()), 3);
  EXPECT_EQ(define_member_size(too_long, 3, 0, 0), FAILED);
  EXPECT_EQ(define_label_sizeof(too_long, 3), FAILED);
  EXPECT_TRUE(label_sizeof_list.empty());
  EXPECT_EQ(define_padding_size(std::string(MAX_NAME_LENGTH - 11, 'c'), 2, 0), SUCCEEDED);
  EXPECT_EQ(define_padding_size(std::string(MAX_NAME_LENGTH - 10, 'd'), 2, 0), FAILED);
  const std::string text = errors.text();
  EXPECT_NE(text.find("The label \"_sizeof_" + too_long + "\" is too long. Max label length is 2047 bytes.\n"),
            std::string::npos);
  EXPECT_NE(text.find("\"_paddingof_" + std::string(MAX_NAME_LENGTH - 10, 'd') + "\" is too long"), std::string::npos);
  // The label "." is accepted but gets no entry in the list, so success does not imply that a size
  // was recorded.
  EXPECT_EQ(define_label_sizeof(".", 1), SUCCEEDED);
  EXPECT_TRUE(label_sizeof_list.empty());
}

TEST_F(StructuresTest, InstanceStreams) {
  // An argument left out reserves its field, as in "o2 0" for y, while SIZE 5 writes the two bytes
  // past the members as "d0 d0". NOLABELS drops each L command but keeps the data.
  struct stream_case {
    const char *text;
    const char *stream;
  } cases[] = {
      {".DSTRUCT p INSTANCEOF pt 1, 2", "k0 Lp k0 Lp.x d1 k0 Lp.y y2 "},
      {".DSTRUCT p INSTANCEOF pt 1", "k0 Lp k0 Lp.x d1 k0 Lp.y o2 0 "},
      {".DSTRUCT p INSTANCEOF pt SIZE 5 1, 2", "k0 Lp k0 Lp.x d1 k0 Lp.y y2 d0 d0 "},
      {".DSTRUCT p INSTANCEOF pt NOLABELS 1, lab", "d1 k0 rlab "},
      {".DSTRUCT p INSTANCEOF pt VALUES\ny: .DW 7\n.ENDST",
       "k0 Lp e3 -1 k1 k1 e1 2 y7 k2 e0 -3 k2 Lp.x o1 0 k2 Lp.y e3 -2 "},
  };
  for (const stream_case &c : cases) {
    SCOPED_TRACE(c.text);
    TearDown();
    SetUp();
    EXPECT_EQ(stream_of(PT, c.text), c.stream);
  }
}

TEST_F(StructuresTest, MemberPaths) {
  ASSERT_EQ(run(std::string(PT) +
                "\n.STRUCT rec\ntag DB\n.UNION\nword DW\n.NEXTU half\nlo DB\nhi DB\n.ENDU\n.UNION\nquad DD\n.ENDU\n"
                "pos INSTANCEOF pt\narr INSTANCEOF pt 3 STARTFROM 0\nINSTANCEOF pt\n.ENDST"),
            SUCCEEDED)
      << messages;
  // The layout is tag 0, first union 1-2, quad 3-6, pos 7-9, arr 10-18 and the unnamed pt 19-21,
  // which gives 22 bytes.
  const structure_record *rec = find_structure("rec");
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->size, 22);
  struct path_case {
    const char *path;
    int32_t offset, size;  // offset -1: no such member
  } cases[] = {
      {"tag", 0, 1},   {"word", 1, 2}, {"half.hi", 2, 1}, {"hi", -1, 0},      {"quad", 3, 4},    {"pos", 7, 3},
      {"pos.y", 8, 2}, {"arr", 10, 9}, {"arr.0", 10, 3},  {"arr.2.y", 17, 2}, {"arr.3", -1, 0},  {"arr.1x", -1, 0},
      {"x", 19, 1},    {"y", 20, 2},   {"pos.z", -1, 0},  {"half", -1, 0},    {"arr.-1", -1, 0}, {"", -1, 0},
  };
  // "arr.2.y" is 10 + 2 * 3 + 1 = 17, as STARTFROM 0 numbers the elements 0 to 2. Members of the
  // unnamed instance are found without a prefix, but "hi" needs its union part's name, and "half"
  // alone is no member.
  for (const path_case &c : cases) {
    SCOPED_TRACE(c.path);
    int32_t offset = -1, size = 0;
    const int found = find_member_path(rec, c.path, &offset, &size);
    if (c.offset < 0) {
      EXPECT_EQ(found, FAILED);
      continue;
    }
    ASSERT_EQ(found, SUCCEEDED);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(size, c.size);
  }
}

}  // namespace
