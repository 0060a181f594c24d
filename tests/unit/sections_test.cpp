// The section records that .SECTION and .RAMSECTION leave for phases 3 and
// 4, the placement links, and the stream commands around a section.
#include <string>
#include <vector>

#include "directives_fixture.h"

namespace {

using SectionsTest = DirectiveTest;

// Two slots and four banks; slot 1 is the default for sections.
const char *const SETUP =
    ".MEMORYMAP\nDEFAULTSLOT 0\nDEFAULTSECTIONSLOT 1\nDEFAULTRAMSECTIONSLOT 1\n"
    "SLOT 0 $0000 $1000\nSLOT 1 $8000 $1000 \"RAM\"\n.ENDME\n"
    ".ROMBANKSIZE $1000\n.ROMBANKS 4\n.BANK 2 SLOT 0\n";

// Rows fill this struct by position, so a field added or moved here shifts the meaning of the
// values after it in the table rows. The size field means something only together with size_given:
// a section without SIZE has 0 in both.
struct record_case {
  const char *text;  // after the setup
  int32_t kind, alignment, offset, priority, origin, keep, bank, base, slot;
  int32_t window_start, window_end, bit_window_mask, advance_origin, size_given, size;
  const char *banks_list;
  const char *span_list;
};

// Parses one directive per row on top of SETUP and compares the resulting record field by field.
// Sections without an .ENDS still succeed, because the record is filled while the opening
// directive is read.
TEST_F(SectionsTest, OptionsFillTheRecord) {
  // The origin is relative to the slot, whichever way it is written. ORGA is an address, so the
  // slot start is taken off: $8010 in slot 1, which starts at $8000, gives 16, and $9000 gives
  // 0x1000. ORG is stored as it stands. With neither, a code section keeps -1 and a RAM section 0.
  // Bank 2 in the code rows comes from the .BANK line in SETUP, while RAM sections start from bank
  // 0. RETURNORG is what turns advance_origin to 0.
  const record_case cases[] = {
      // defaults: the default section slot, the current bank
      {".SECTION \"A\"", SECTION_FREE, 1, 0, 0, -1, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0, "", ""},
      {".SECTION \"A\" FORCE ORG $100", SECTION_FORCE, 1, 0, 0, 256, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0, "", ""},
      {".section \"A\" align 4 offset 2 priority 7 keep returnorg size 16 size 16 bank 3 slot 0", SECTION_FREE, 4, 2, 7,
       -1, 1, 3, -1, 0, -1, -1, 0, 0, 1, 16, "", ""},
      {".SECTION \"A\" SLOT \"RAM\" ORGA $8010 WINDOW $10 $20 BITWINDOW $F0", SECTION_FREE, 1, 0, 0, 16, 0, 2, -1, 1,
       16, 32, 0xf0, 1, 0, 0, "", ""},
      // ORGA just past the slot is accepted in a code section
      {".SECTION \"A\" SLOT $8000 ORGA $9000", SECTION_FREE, 1, 0, 0, 0x1000, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0, "", ""},
      // ORG wins over ORGA
      {".SECTION \"A\" ORGA $8010 ORG 3", SECTION_FREE, 1, 0, 0, 3, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0, "", ""},
      {".SECTION \"A\" SEMISUPERFREE BANKS 0-3", SECTION_SEMISUPERFREE, 1, 0, 0, -1, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0,
       "0-3", ""},
      {".SECTION \"A\" SPAN 1-2 SEMISUPERFREE", SECTION_SEMISUPERFREE, 1, 0, 0, -1, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0, "",
       "1-2"},
      // the last kind keyword wins
      {".SECTION \"A\" OVERWRITE SEMIFREE SUPERFREE", SECTION_SUPERFREE, 1, 0, 0, -1, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0,
       "", ""},
      {".SECTION \"A\" SEMISUBFREE BASE 4", SECTION_SEMISUBFREE, 1, 0, 0, -1, 0, 2, 4, 1, -1, -1, 0, 1, 0, 0, "", ""},
      {".SECTION \"BANKHEADER\"", SECTION_HEADER, 1, 0, 0, -1, 0, 2, -1, 1, -1, -1, 0, 1, 0, 0, "", ""},
      // RAM sections start from other values
      {".RAMSECTION \"A\"\n.ENDS", SECTION_RAM_FREE, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, "", ""},
      {".RAMSECTION \"A\" FORCE BANK 255 SLOT 0 ORGA $0FFF ALIGN 2 OFFSET 1 PRIORITY 3 KEEP\n.ENDS", SECTION_RAM_FORCE,
       2, 1, 3, 0xfff, 1, 255, 0, 0, 0, 0, 0, 1, 0, 0, "", ""},
      {".RAMSECTION \"A\" SEMIFREE ORG 5 RETURNORG\n.ENDS", SECTION_RAM_SEMIFREE, 1, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0,
       0, "", ""},
      {".RAMSECTION \"A\" SEMISUBFREE FREE SEMISUBFREE\n.ENDS", SECTION_RAM_SEMISUBFREE, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0,
       0, 1, 0, 0, "", ""},
  };
  for (const record_case &c : cases) {
    SCOPED_TRACE(c.text);
    // Rows need a fresh state, or the id would not be 1 and the list would hold earlier sections.
    // gtest has already run SetUp before the body and runs TearDown once more after it, so both
    // hooks must bear being called twice in a row.
    SetUp();
    ASSERT_EQ(run(SETUP), SUCCEEDED) << messages;
    // This second run builds on the state the first one left: the memory map, the default slots
    // and the current bank must outlive a call of run.
    ASSERT_EQ(run(c.text), SUCCEEDED) << messages;
    const section_record *s = sections_first;
    ASSERT_NE(s, nullptr);
    // One directive makes exactly one record, so the list ends here. Options given twice, such as
    // SIZE, must not add another.
    EXPECT_EQ(s->next, nullptr);
    EXPECT_EQ(s->id, 1);
    EXPECT_EQ(s->kind, c.kind);
    EXPECT_EQ(s->alignment, c.alignment);
    EXPECT_EQ(s->offset, c.offset);
    EXPECT_EQ(s->priority, c.priority);
    EXPECT_EQ(s->origin, c.origin);
    EXPECT_EQ(s->keep, c.keep);
    EXPECT_EQ(s->bank, c.bank);
    EXPECT_EQ(s->base, c.base);
    EXPECT_EQ(s->slot, c.slot);
    EXPECT_EQ(s->window_start, c.window_start);
    EXPECT_EQ(s->window_end, c.window_end);
    EXPECT_EQ(s->bit_window_mask, c.bit_window_mask);
    EXPECT_EQ(s->advance_origin, c.advance_origin);
    EXPECT_EQ(s->size_given, c.size_given);
    EXPECT_EQ(s->size, c.size);
    EXPECT_EQ(s->banks_list, c.banks_list);
    EXPECT_EQ(s->span_list, c.span_list);
    EXPECT_NE(s->label_map, nullptr);
    TearDown();
  }
}

// With the extra builtins on, a section gets a start label right after its opening entry and an
// end label right before its closing one, so both belong to the section. The space in "my code"
// becomes an underscore, since the name turns into part of a label.
TEST_F(SectionsTest, StreamCommandsAndGeneratedLabels) {
  options.extra_builtins = 1;
  ASSERT_EQ(run(".SECTION \"my code\"\n.ENDS\n.RAMSECTION \"vars\"\n.ENDS"), SUCCEEDED) << messages;
  EXPECT_EQ(stream_text(),
            "S1 LSECTIONSTART_my_code k1 LSECTIONEND_my_code s k2 S2 LSECTIONSTART_vars k3 LSECTIONEND_vars s k4 k5 "
            "k6 ");
  // Both flags have to drop back to 0 at .ENDS, otherwise the parser would treat the following
  // lines as still inside a section.
  EXPECT_EQ(section_open, 0);
  EXPECT_EQ(ramsection_body_open, 0);
}

// Code and RAM sections share one id counter, so B takes 2 between A and C. AUTOPRIORITY counts
// down from 65535, which puts earlier sections higher. B does not ask for it, keeps 0 and uses up
// no value, so C gets 65534 and not 65533.
TEST_F(SectionsTest, IdsNamesAndAutoPriorities) {
  ASSERT_EQ(run(".SECTION \"A\" AUTOPRIORITY\n.ENDS\n.RAMSECTION \"B\"\n.ENDS\n.SECTION \"C\" AUTOPRIORITY\n.ENDS\n"
                ".SECTION \"D\" AUTOPRIORITY\n.ENDS"),
            SUCCEEDED)
      << messages;
  // Walking from sections_first gives the order of definition, because new records go to the tail
  // that sections_last points to.
  std::vector<std::string> names;
  std::vector<int32_t> ids;
  std::vector<int32_t> priorities;
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    names.push_back(s->name);
    ids.push_back(s->id);
    priorities.push_back(s->priority);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(priorities, (std::vector<int32_t>{65535, 0, 65534, 65533}));
  EXPECT_EQ(sections_last->name, "D");
}

// The name BANKHEADER may come back as long as the bank differs, unlike an ordinary name, which is
// refused the second time.
TEST_F(SectionsTest, BankheaderOncePerBank) {
  ASSERT_EQ(run(SETUP), SUCCEEDED) << messages;
  ASSERT_EQ(run(".SECTION \"BANKHEADER\"\n.ENDS\n.BANK 3 SLOT 0\n.SECTION \"BANKHEADER\"\n.ENDS"), SUCCEEDED)
      << messages;
  EXPECT_EQ(sections_first->bank, 2);
  EXPECT_EQ(sections_last->bank, 3);
  // Bank 3 is still current from the run before, so this header collides with the second one and
  // not with the one in bank 2.
  EXPECT_EQ(run(".SECTION \"BANKHEADER\""), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: BANKHEADER section was defined for the second time for bank 3.\n");
}

// BASE applies to the section alone. The row with two BASE options catches a parser that saves the
// old value at each option: it would save 2 at the second one and restore 2 instead of the value
// from before the section.
TEST_F(SectionsTest, BaseIsRestoredAfterTheSection) {
  const char *const texts[] = {
      ".SECTION \"A\" BASE 2\n.ENDS",
      ".SECTION \"A\" BASE 2 BASE 3\n.ENDS",
      ".RAMSECTION \"A\" BASE 2\n.ENDS",
  };
  // -1 is what a code section without BASE records, and 7 is an ordinary base. Testing both shows
  // that the earlier value comes back, not a fixed default.
  for (int32_t before : {-1, 7}) {
    for (const char *text : texts) {
      SCOPED_TRACE(text);
      SetUp();
      // Set after SetUp, so that the fixture's own initialisation cannot overwrite it.
      current_base = before;
      ASSERT_EQ(run(std::string(text) + "\n"), SUCCEEDED) << messages;
      EXPECT_EQ(current_base, before);
      TearDown();
    }
  }
  // inside the section the option's base is current (the loop tore the
  // fixture down, so it is set up again first)
  SetUp();
  ASSERT_EQ(run(".SECTION \"B\" BASE 5"), SUCCEEDED);
  EXPECT_EQ(current_base, 5);
}

// Rows with a null link_target expect no link at all, and their link_kind is not looked at. In the
// others APPENDTO gives kind 1 and AFTER gives kind 0.
struct namespace_case {
  const char *text;
  const char *section_name;
  const char *link_target;  // of the newest placement link, or null
  int32_t link_kind;
};

TEST_F(SectionsTest, FileNamespacesOnNamesAndPlacementTargets) {
  const namespace_case cases[] = {
      {".SECTION \"A\"", "ns.A", nullptr, 0},
      {".SECTION \"A\" APPENDTO \"B\"", "ns.A", "ns.B", 1},
      // "*:" names the global section
      {".SECTION \"A\" AFTER \"*:B\"", "ns.A", "B", 0},
      // a section with a namespace of its own keeps its name
      {".SECTION \"A\" NAMESPACE \"own\"", "A", nullptr, 0},
      {".RAMSECTION \"A\" APPENDTO *:C\n.ENDS", "ns.A", "C", 1},
  };
  for (const namespace_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    // Relies on SetUp leaving at least one open file, since back() on an empty vector is
    // undefined. The namespace has to be in place before run, because names are completed while
    // the directive is parsed.
    active_files.back().name_space = "ns";
    ASSERT_EQ(run(c.text), SUCCEEDED) << messages;
    ASSERT_NE(sections_first, nullptr);
    EXPECT_EQ(sections_first->name, c.section_name);
    if (c.link_target == nullptr) {
      EXPECT_EQ(placement_links, nullptr);
    } else {
      ASSERT_NE(placement_links, nullptr);
      EXPECT_EQ(placement_links->target, c.link_target);
      EXPECT_EQ(placement_links->kind, c.link_kind);
      // The link refers to the section record itself and not to a copy or a name, so the record
      // must stay at its address as long as links exist.
      EXPECT_EQ(placement_links->section, sections_first);
    }
    TearDown();
  }
}

// A quoted and a bare namespace name mean the same thing. The second use must find the first
// record, which is why the pointers are compared below and not just the names. Two records would
// split the labels of one namespace over two maps.
TEST_F(SectionsTest, NamespaceOptionSharesOneRecordWithItsOwnLabelMap) {
  ASSERT_EQ(run(".SECTION \"A\" NAMESPACE \"lib\"\n.ENDS\n.SECTION \"B\" NAMESPACE lib\n.ENDS"), SUCCEEDED) << messages;
  const namespace_record *first = sections_first->name_space;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->name, "lib");
  EXPECT_NE(first->label_map, nullptr);
  EXPECT_EQ(sections_last->name_space, first);
  EXPECT_EQ(run(".SECTION \"C\" NAMESPACE \"a.b\""), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: Namespace (here \"a.b\") cannot contain a dot.\n");
}

// New links go in at the head, so reading the list gives the reverse of the source order. A adds X
// and then Y, B adds Z, and the walk meets Z, Y, X. Code that needs source order has to turn the
// list round.
TEST_F(SectionsTest, PlacementLinksNewestFirst) {
  ASSERT_EQ(run(".SECTION \"A\" APPENDTO \"X\" AFTER \"Y\"\n.ENDS\n.SECTION \"B\" AFTER \"Z\"\n.ENDS"), SUCCEEDED)
      << messages;
  std::vector<std::string> targets;
  std::vector<std::string> owners;
  for (const placement_link *link = placement_links; link != nullptr; link = link->next) {
    targets.push_back(link->target);
    owners.push_back(link->section->name);
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"Z", "Y", "X"}));
  EXPECT_EQ(owners, (std::vector<std::string>{"B", "A", "A"}));
}

// In a file with a namespace the duplicate check must see the full name.
TEST_F(SectionsTest, SameNameTwiceInANamespacedFile) {
  active_files.back().name_space = "ns";
  EXPECT_EQ(run(".SECTION \"A\"\n.ENDS\n.SECTION \"A\""), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: SECTION \"ns.A\" was defined for the second time.\n");
}

}  // namespace

namespace {

struct refusal_case {
  const char *text;
  const char *message;
};

// Inside a .DSTRUCT ... VALUES block nothing may move the placement.
TEST_F(SectionsTest, RefusedInsideDstruct) {
  const refusal_case cases[] = {
      {".ORG 0", "DIRECTIVE_ERROR: You can't issue .ORG inside .DSTRUCT.\n"},
      {".ORGA 0", "DIRECTIVE_ERROR: You can't issue .ORGA inside .DSTRUCT.\n"},
      {".SLOT 0", "DIRECTIVE_ERROR: You can't issue .SLOT inside .DSTRUCT.\n"},
      {".BANK 0", "DIRECTIVE_ERROR: You can't use .BANK inside .DSTRUCT.\n"},
      {".SECTION \"A\"", "DIRECTIVE_ERROR: You can't set the section inside .DSTRUCT.\n"},
      {".RAMSECTION \"A\"", "DIRECTIVE_ERROR: You can't use .RAMSECTION inside .DSTRUCT.\n"},
  };
  for (const refusal_case &c : cases) {
    SCOPED_TRACE(c.text);
    SetUp();
    ASSERT_EQ(run(SETUP), SUCCEEDED) << messages;
    // Raised by hand, and after SETUP, because SETUP holds a .BANK line that would itself be
    // refused with the flag on.
    inside_dstruct = 1;
    EXPECT_EQ(run(c.text), FAILED);
    EXPECT_EQ(messages, c.message);
    // A refused section directive must fail before it links a record, or later phases would meet a
    // half-filled one.
    EXPECT_EQ(sections_first, nullptr);
    TearDown();
  }
  // .ENDS cannot be a table row: it needs an open section, and opening one is refused once the
  // flag is set. So the section is opened first and the flag raised afterwards.
  SetUp();
  ASSERT_EQ(run(".SECTION \"A\""), SUCCEEDED);
  inside_dstruct = 1;
  EXPECT_EQ(run(".ENDS"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: You can't close a section inside .DSTRUCT.\n");
  // The refusal leaves the section open instead of closing it halfway.
  EXPECT_EQ(section_open, 1);
}

}  // namespace
