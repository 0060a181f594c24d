// Phase 1's own re-reading of the data stream: the running address of every
// command, sections, child labels and namespaces, the incremental reading,
// the errors, and the label resolution of expressions that relies on it.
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

// Builds small data streams as text, lets the phase 1 stream parser read them, and compares the
// recorded label addresses, section placements and error output with expected values. A test
// normally adds its section records first, then feeds commands through parse, which appends to the
// shared stream, and looks labels up through address_of or the finder itself. Expression and
// directive tests put their text into the global source buffer, and the code under test reads the
// pending stream on its own. Parser, stacks, definitions, sections and slots are process-wide
// globals, so table-driven tests call TearDown and SetUp between rows to start from a clean state.
class LabelLookup : public ::testing::Test {
 protected:
  // Leftovers are released before new state is built: free_definitions has to run before
  // map_create, or the fresh map would be the one released. The parser reads nothing unless
  // phase_1_running is set, and it fails when data_stream_file is null, so both are prepared here
  // although the stream content itself comes from data_stream.
  void SetUp() override {
    free_stacks();
    free_definitions();
    free_data_stream_parser();
    definitions_map = map_create();
    data_stream.clear();
    active_files.clear();
    active_files.push_back(active_file{1, 1, ""});
    options.label_deltas_enabled = 1;
    allow_label_address_lookup = 1;
    condition_mode = 0;
    float_results_wanted = 0;
    section_open = 0;
    sections_first = sections_last = nullptr;
    emptyfill = 0;
    current_alignment = 1;
    data_stream_file = std::fopen("/dev/null", "r");
    phase_1_running = 1;
  }

  // Runs several times within one test, so pointers it frees or closes are set to null and lists
  // are emptied. A second pass then finds nothing to release twice. Converted stack items are
  // restored before the stacks that hold them are freed.
  void TearDown() override {
    phase_1_running = 0;
    if (data_stream_file != nullptr)
      std::fclose(data_stream_file);
    data_stream_file = nullptr;
    free_data_stream_parser();
    restore_converted_stack_items();
    free_stacks();
    free_definitions();
    std::free(source_text);
    source_text = nullptr;
    source_size = 0;
    source_cursor = 0;
    active_files.clear();
    data_stream.clear();
    error_trace_pending = 0;
    options.label_deltas_enabled = 1;
    allow_label_address_lookup = 1;
    for (section_record *s : owned_sections)
      delete s;
    owned_sections.clear();
    sections_first = sections_last = nullptr;
    section_open = 0;
    // The slots are global too. The expression test gives slot 1 a start address, which would
    // otherwise shift label values in tests that run later in the same process.
    for (slot_record &slot : slots)
      slot = slot_record();
  }

  // Appends to the linked list that the parser searches, while owned_sections keeps the pointers
  // for deletion. The id is the vector size after the push, so the first section is 1 and a stream
  // enters it with S1. A test may overwrite the id afterwards, as the one with gaps does.
  section_record *add_section(int kind) {
    section_record *s = new section_record();
    owned_sections.push_back(s);
    s->id = static_cast<int32_t>(owned_sections.size());
    s->kind = kind;
    if (sections_last != nullptr)
      sections_last->next = s;
    else
      sections_first = s;
    sections_last = s;
    return s;
  }

  // Adds to the stream instead of replacing it, so repeated calls within a test continue the same
  // stream, and parse("") asks the parser to go on with no new input. Standard error ends up in
  // messages, overwriting the text of the previous call.
  int parse(const std::string &more_stream) {
    stream_append_text(more_stream);  // a damaged tail goes in as it stands
    testing::internal::CaptureStderr();
    int result = data_stream_parser_parse();
    messages = testing::internal::GetCapturedStderr();
    return result;
  }

  // A missing label is a non-fatal failure, so the remaining checks still run. The value -99999
  // stands for "not found" because 0 and negative numbers can be real results here. A name that
  // begins with @ is completed with the parent known at the time of the call.
  static int32_t address_of(const char *name) {
    data_stream_item *item = data_stream_parser_find_label(name);
    EXPECT_NE(item, nullptr) << name;
    return item == nullptr ? -99999 : item->address;
  }

  // One expression, as input_number hands it to the parser.
  int calculate(const std::string &expression, int32_t *value) {
    // The line break ends the expression. The buffer is copied without a terminating NUL, so
    // source_size is what bounds it. The buffer of the previous expression is freed first, and the
    // last one is left to TearDown.
    std::string text = expression + "\n";
    std::free(source_text);
    source_text = static_cast<char *>(std::malloc(text.size()));
    std::memcpy(source_text, text.data(), text.size());
    source_size = static_cast<int32_t>(text.size());
    source_cursor = 0;
    int32_t cursor = 0;
    testing::internal::CaptureStderr();
    int result = STACK_CALCULATE(source_text, value, &cursor, 0);
    messages = testing::internal::GetCapturedStderr();
    return result;
  }

  std::string messages;
  std::vector<section_record *> owned_sections;
};

// The address after each command, from a label in front of it to one after.
TEST_F(LabelLookup, EveryCommandAdvancesTheAddressAsPhase3Does) {
  // The sizes are differences between two labels, so they may be negative: "o-3 0 " moves back by
  // 3. In "P d0 p d0 d0 " the first byte takes the address from 3 to 4, p returns it to 3, and the
  // last two bytes take it to 5, which gives 2.
  const struct {
    const char *commands;
    int32_t size;
  } cases[] = {
      {"d-1 c0 a3 -4 Qlab Rlab *lab llab @2 lab W3 lab ", 10},
      {"y1 C2 !3 rlab Mlab ?lab K1 lab m2 lab n3 lab H1 4 N2 5 Flab {6 ", 26},
      {"T1 qlab z16777215 ", 9},
      {"U1 Vlab u-1 (19 lab )64 7 ", 20},
      {"x5 0 ", 5},
      {"o-3 0 ", -3},
      {"X2 0 h2 0 w2 0 ", 18},
      {"D0 1 16 7 ", 7},
      {"E G J Z j Ysym I1 mac i1 mac g2 v3 ~4 k9 f1 t0 b5 B1 2 . ", 0},
      {"P d0 d0 p ", 0},
      {"P d0 p d0 d0 ", 2},
      {"O100 ", 100 - 3},  // an origin sets the address
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands);
    TearDown();
    SetUp();
    // Starting at 3 instead of 0 separates relative moves from absolute ones. The origin command
    // O100 leaves the address at 100, so its row expects 97 as the distance. Labels take no space,
    // so the final parser position is 3 plus the size as well.
    ASSERT_EQ(parse(std::string("B0 0 O3 Lbefore ") + c.commands + "Lafter "), SUCCEEDED) << messages;
    EXPECT_EQ(address_of("after") - address_of("before"), c.size);
    EXPECT_EQ(data_stream_parser_position.address, 3 + c.size);
  }
}

// Bit fields are counted like phase 3 counts them.
TEST_F(LabelLookup, BitFieldsCountWholeBytes) {
  // Bits gather until a byte is full, and a begun byte counts as a whole one. Fields of 3, 3 and 2
  // bits make 8 bits and one byte, while three fields of 3 bits make 9 and need two. The +999
  // command closes the pending byte: two 3-bit fields with it between them take two bytes,
  // although 6 bits would fit into one.
  const struct {
    const char *commands;
    int32_t size;
  } cases[] = {
      {"+3 a1 +3 a1 +2 a1 ", 1},
      {"+3 a1 +3 a1 +3 a1 ", 2},
      {"+3 a1 +999 +3 a1 ", 2},
      {"+8 a1 +8 blab +8 c0 ", 3},
      {"+32 a1 ", 4},
      {"+32 a1 +1 a0 ", 5},
      {"+4 a1 +12 a1 +999 d0 ", 3},
      // 4 + 8 + 4 bits fill two bytes: an 8-bit field after pending bits spills over.
      {"+4 a1 +8 a1 +4 a1 ", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands);
    TearDown();
    SetUp();
    ASSERT_EQ(parse(std::string("B0 0 O0 ") + c.commands + "Lafter "), SUCCEEDED) << messages;
    EXPECT_EQ(address_of("after"), c.size);
  }
}

TEST_F(LabelLookup, SectionsStartWhereTheirKindSaysAndReturn) {
  section_record *free_section = add_section(SECTION_FREE);   // 1
  section_record *force = add_section(SECTION_FORCE);         // 2
  section_record *returning = add_section(SECTION_SEMIFREE);  // 3
  // With this flag cleared, the address after the section is the one before it. The section starts
  // at 21 and holds three bytes, so its inner label is at 24 and the label after it is at 21
  // again.
  returning->advance_origin = 0;
  section_record *superfree = add_section(SECTION_SEMISUPERFREE);  // 4
  section_record *ram = add_section(SECTION_RAM_FREE);             // 5
  section_record *placed = add_section(SECTION_OVERWRITE);         // 6
  placed->start_address = 500;
  ASSERT_EQ(parse("B0 0 O16 S1 d0 Lin_free d0 d0 s Lafter_free "
                  "S2 Lin_force y0 s Lafter_force "
                  "S3 d0 d0 d0 Lin_returning s Lafter_returning "
                  "S4 d0 s S5 Lin_ram s Lafter_ram S6 Lin_placed d0 "),
            SUCCEEDED)
      << messages;
  // Labels in FREE sections count from 0, not from the running address 16. The outside address
  // still grows by the section's size: 16 + 3 = 19 after section 1, then 19 + 2 = 21 after the
  // FORCE section, which begins at the running address.
  EXPECT_EQ(address_of("in_free"), 1);
  EXPECT_EQ(data_stream_parser_find_label("in_free")->section_id, 1);
  EXPECT_EQ(address_of("after_free"), 19);  // the section's bytes follow the address it began at
  EXPECT_EQ(data_stream_parser_find_label("after_free")->section_id, -1);
  EXPECT_EQ(address_of("in_force"), 19);
  EXPECT_EQ(address_of("after_force"), 21);
  EXPECT_EQ(address_of("in_returning"), 24);
  EXPECT_EQ(address_of("after_returning"), 21);  // RETURNORG: the address does not move
  EXPECT_EQ(address_of("in_ram"), 0);
  // Between 21 and 22 lies the single byte of section 4. The RAM section holds a label but no
  // data, so it adds nothing.
  EXPECT_EQ(address_of("after_ram"), 22);
  EXPECT_EQ(address_of("in_placed"), 500);
  EXPECT_EQ(free_section->phase1_start, 0);
  EXPECT_EQ(free_section->phase1_size, 3);
  EXPECT_EQ(force->phase1_start, 19);
  EXPECT_EQ(force->phase1_size, 2);
  EXPECT_EQ(returning->phase1_start, 21);
  EXPECT_EQ(superfree->phase1_start, 0);
  EXPECT_EQ(ram->phase1_size, 0);
  // The stream ends without an s for section 6, so the parser still stands inside it, one byte
  // past its start address 500.
  EXPECT_EQ(data_stream_parser_position.section, placed);
  EXPECT_EQ(data_stream_parser_position.section_id, 6);
  EXPECT_EQ(data_stream_parser_position.address, 501);
}

// Sections are found by id also when a refused record left a gap in the ids,
// when the stream comes in several calls, and when a stream names a section
// out of list order.
TEST_F(LabelLookup, SectionsAreFoundByIdAcrossCallsAndGaps) {
  section_record *first = add_section(SECTION_FORCE);
  section_record *second = add_section(SECTION_FORCE);
  section_record *third = add_section(SECTION_FORCE);
  // Overwrites the consecutive ids that add_section gave, so an id can no longer serve as a
  // position in the list. The list order itself is unchanged.
  first->id = 2;
  second->id = 5;  // ids 3 and 4 went to refused records
  third->id = 6;
  second->start_address = 40;
  third->start_address = 60;
  ASSERT_EQ(parse("B0 0 O0 S2 Lin_two d0 s "), SUCCEEDED) << messages;
  ASSERT_EQ(parse("S5 Lin_five d0 s S6 Lin_six s "), SUCCEEDED) << messages;
  // Goes back to a section that stands before the last one used. A search that only moved forward
  // from section 6 would miss it. Entering it again starts at 40 once more and measures the size
  // anew, which is why the size ends as 0 although the first visit wrote one byte.
  ASSERT_EQ(parse("S5 Lagain_five s "), SUCCEEDED) << messages;
  const struct {
    const char *name;
    int32_t section_id, address;
  } cases[] = {{"in_two", 2, 0}, {"in_five", 5, 40}, {"in_six", 6, 60}, {"again_five", 5, 40}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(data_stream_parser_find_label(c.name), nullptr);
    EXPECT_EQ(data_stream_parser_find_label(c.name)->section_id, c.section_id);
    EXPECT_EQ(address_of(c.name), c.address);
  }
  EXPECT_EQ(first->phase1_size, 1);
  EXPECT_EQ(second->phase1_size, 0);  // the second entry sized it again
}

TEST_F(LabelLookup, LabelsKeepBankSlotAndBase) {
  // Section 1 has a base of its own, which replaces the b4 of the stream while the section is
  // open. Section 2 sets none, so its label takes over the 4. Before any b command the base is -1.
  // Bank and slot come from the B command throughout.
  add_section(SECTION_FREE)->base = 7;
  add_section(SECTION_FREE);
  ASSERT_EQ(parse("B2 3 O0 Lnone b4 Lfour S1 Lsectioned s Lrestored S2 Linherited s "), SUCCEEDED) << messages;
  const struct {
    const char *name;
    int32_t bank, slot, base;
  } cases[] = {
      {"none", 2, 3, -1}, {"four", 2, 3, 4}, {"sectioned", 2, 3, 7}, {"restored", 2, 3, 4}, {"inherited", 2, 3, 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    data_stream_item *item = data_stream_parser_find_label(c.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->bank, c.bank);
    EXPECT_EQ(item->slot, c.slot);
    EXPECT_EQ(item->base, c.base);
  }
}

TEST_F(LabelLookup, ChildLabelsAndNamespacesMakeTheFullNames) {
  add_section(SECTION_FREE)->name_space = new namespace_record{"own", nullptr};
  // A child name is joined to the labels above it: @@inner after @loop becomes main@loop@inner.
  // Once other has replaced main there is no first-level child, so @@deep is attached as it
  // stands. The namespace set by t1 is put in front of alpha but not of the SECTIONSTART_ and
  // SECTIONEND_ names, nor of a label in a section that carries its own namespace.
  ASSERT_EQ(parse("B0 0 O0 Lmain d0 L@loop d0 L@@inner d0 Lother L@@deep "
                  "t1 ns Lalpha L@child LSECTIONSTART_x LSECTIONEND_x t0 Lbeta "
                  "t1 ns S1 Lsectioned s t0 "
                  "L_local L__ L-- L+ Laaa Lq "),
            SUCCEEDED)
      << messages;
  const struct {
    const char *name;
    int32_t address;
  } found[] = {
      {"main", 0},         {"main@loop", 1}, {"main@loop@inner", 2}, {"other", 3},
      {"other@@deep", 3},  {"ns.alpha", 3},  {"ns.alpha@child", 3},  {"SECTIONSTART_x", 3},
      {"SECTIONEND_x", 3}, {"beta", 3},      {"sectioned", 0},
  };
  for (const auto &c : found) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(address_of(c.name), c.address);
  }
  // Two groups are expected to be missing: names stored under a different full name, such as
  // alpha, which is ns.alpha, and names that are not recorded at all, such as those starting with
  // an underscore, or aaa and q.
  for (const char *name : {"alpha", "ns.beta", "ns.sectioned", "_local", "__", "--", "+", "aaa", "q", "loop"})
    EXPECT_EQ(data_stream_parser_find_label(name), nullptr) << name;
  // The fixture deletes the section record but not the namespace attached to it, so the test frees
  // that itself.
  delete owned_sections[0]->name_space;
}

// Full names are limited like phase 3 limits them: a child label below 2047
// characters, a namespaced name up to 2047.
TEST_F(LabelLookup, FullNamesHaveALimit) {
  const std::string child_2046 = "@" + std::string(2041, 'c');  // main + it: 2046
  // The q at the end keeps the name from being one repeated letter; a name like aaa is not
  // recorded, and the lookup below would then fail for another reason. The count is 3 for "ns."
  // plus 2043 plus 1, which is 2047.
  const std::string plain_2044 = std::string(2043, 'p') + "q";  // ns. + it: 2047
  ASSERT_EQ(parse("B0 0 O0 Lmain L" + child_2046 + " t1 ns L" + plain_2044 + " t0 "), SUCCEEDED) << messages;
  EXPECT_NE(data_stream_parser_find_label(("main" + child_2046).c_str()), nullptr);
  EXPECT_NE(data_stream_parser_find_label(("ns." + plain_2044).c_str()), nullptr);

  const struct {
    const char *name_space;
    std::string label;
    const char *message;
  } cases[] = {
      {"", "@" + std::string(2042, 'c'), "MANGLE_LABEL: Child label expands to \"main@"},
      {"ns", std::string(2044, 'p') + "q", "ADD_NAMESPACE: Label expands to \"ns.ppp"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    TearDown();
    SetUp();
    // The k3 command sets the line number that the message must show as ":3: ". The failing rows
    // are one character longer than the names accepted above: 4 + 2043 = 2047 for the child label
    // and 3 + 2045 = 2048 for the namespaced one.
    std::string stream = "B0 0 O0 k3 Lmain ";
    if (c.name_space[0] != 0)
      stream += std::string("t1 ") + c.name_space + " ";
    ASSERT_EQ(parse(stream + "L" + c.label + " "), FAILED);
    const std::string prefix = std::string("GET_FILE_NAME: Internal error.:3: ") + c.message;
    EXPECT_EQ(messages.substr(0, prefix.size()), prefix);
    EXPECT_NE(messages.find("\" which is 1 characters too large.\n"), std::string::npos) << messages;
  }
}

TEST_F(LabelLookup, ChildReferencesExpandWithTheirParent) {
  ASSERT_EQ(parse("B0 0 O0 Lmain d0 L@loop d0 L@@inner "), SUCCEEDED);
  EXPECT_EQ(data_stream_parser_find_label("@loop"), data_stream_parser_find_label("main@loop"));
  EXPECT_EQ(data_stream_parser_find_label("@@inner"), data_stream_parser_find_label("main@loop@inner"));
  EXPECT_EQ(address_of("@@inner"), 2);
  // A new top-level label becomes the parent and drops the remembered @loop, so @@inner no longer
  // has a middle part to expand with. The stored main@loop@inner is not affected; what fails is
  // the expansion of the short form.
  ASSERT_EQ(parse("Lnext "), SUCCEEDED);
  testing::internal::CaptureStderr();
  EXPECT_EQ(data_stream_parser_find_label("@@inner"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "_DATA_STREAM_PARSER_FIND_LABEL: Parent of label \"@@inner\" is missing! Please submit a bug report!\n");
}

// Each call goes on where the last one stopped: bytes already read are never
// read again (a damaged old part would fail otherwise).
TEST_F(LabelLookup, ReadsEachByteOnce) {
  ASSERT_EQ(parse("B0 0 O0 d0 Lfirst y0 "), SUCCEEDED);
  EXPECT_EQ(data_stream_parser_position.address, 3);
  ASSERT_EQ(parse(""), SUCCEEDED);
  EXPECT_EQ(data_stream_parser_position.address, 3);
  // Replaces five bytes by five others, so the length and the parser's read position stay valid. A
  // % is an unknown command, so reading this part again would make the next parse fail.
  stream_set_bytes(stream_bytes().replace(0, 5, "%%%%%"));
  ASSERT_EQ(parse("Lsecond d0 "), SUCCEEDED) << messages;
  EXPECT_EQ(address_of("first"), 1);
  EXPECT_EQ(address_of("second"), 3);
  EXPECT_EQ(data_stream_parser_position.address, 4);
}

TEST_F(LabelLookup, DoesNothingOutsidePhase1) {
  phase_1_running = 0;
  ASSERT_EQ(parse("B0 0 O0 Lnever %"), SUCCEEDED);
  EXPECT_EQ(messages, "");
  EXPECT_EQ(data_stream_parser_find_label("never"), nullptr);
  // What was learnt during phase 1 stays available afterwards.
  phase_1_running = 1;
  // Nothing was read while phase 1 was off, so the earlier text, including its bad %, is still
  // ahead of the parser. It has to go before phase 1 is switched on again.
  data_stream.clear();
  ASSERT_EQ(parse("B0 0 O5 Llearnt "), SUCCEEDED);
  phase_1_running = 0;
  ASSERT_EQ(parse("d0 Llater "), SUCCEEDED);
  EXPECT_EQ(address_of("learnt"), 5);
  EXPECT_EQ(data_stream_parser_find_label("later"), nullptr);
}

// After phase 1 the labels stay only while something can still ask for
// them: a definition of a label, or a marked half of a label-minus-label
// pair while pairs are computed.
TEST_F(LabelLookup, AfterPhase1TheLabelsStayOnlyWhileSomethingCanAskForThem) {
  // The option matters for marked pairs but not for definitions: without pair computation a marked
  // item never needs an address, while a definition that names a label can still ask for one.
  const struct {
    const char *what;
    bool label_definition;
    bool marked_pair;
    int deltas;
    bool kept;
  } cases[] = {
      {"nothing asks", false, false, 1, false},
      {"a label definition", true, false, 1, true},
      {"a marked pair", false, true, 1, true},
      {"a marked pair under -d", false, true, 0, false},
      {"a label definition under -d", true, false, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    free_data_stream_parser();
    free_stacks();
    free_definitions();
    definitions_map = map_create();
    data_stream.clear();
    phase_1_running = 1;
    options.label_deltas_enabled = c.deltas;
    ASSERT_EQ(parse("B0 0 O0 Lfirst d0 Lsecond "), SUCCEEDED) << messages;
    if (c.label_definition) {
      ASSERT_EQ(add_a_new_definition("alias", "second", DEFINITION_KIND_LABEL, 6, 0), SUCCEEDED);
    }
    // An unmarked label item never asks.
    ASSERT_EQ(stack_create_label_stack("first"), SUCCEEDED);
    if (c.marked_pair) {
      ASSERT_EQ(stack_create_label_stack("second"), SUCCEEDED);
      // Marks the first item of the newest stack, the one just made for "second". The stack made
      // for "first" stays unmarked in each row, so its presence alone must not keep the labels.
      stack_get(last_stack_id, 1)->stack_items[0].delta_mark = 1;
    }
    // The same call is made twice. During phase 1 it must release nothing, whatever the row says,
    // because later source lines may still refer to the labels.
    release_unneeded_phase1_labels();
    EXPECT_NE(data_stream_parser_find_label("second"), nullptr) << "phase 1 keeps them";
    phase_1_running = 0;
    release_unneeded_phase1_labels();
    EXPECT_EQ(data_stream_parser_find_label("second") != nullptr, c.kept);
  }
}

TEST_F(LabelLookup, DamagedStreamsFail) {
  add_section(SECTION_FREE);
  // In the last row the structure starts at address 1, so offset 2 lies at 3. Three data bytes
  // have already brought the address to 4, which is the one byte too many that the message
  // reports.
  const struct {
    const char *commands;
    const char *message;  // the start of standard error
    int32_t address;      // where the parser stopped
  } cases[] = {
      {"%", "data_stream_parser_parse(): Unknown internal symbol \"%\". Please submit a bug report!\n", 1},
      {"S9 ", "ERROR: Section with ID \"9\" has gone missing! Please submit a bug report!\n", 1},
      {"k7 y",
       "GET_FILE_NAME: Internal error.:7: data_stream_parser_parse(): Could not read enough elements from "
       "the internal data stream. Command = y.",
       1},
      {"e4 -1 e0 2 d0 d0 d0 e2 1 ",
       "GET_FILE_NAME: Internal error.:0: INTERNAL_PHASE_1: 1 too many bytes in struct field.\n", 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.commands);
    TearDown();
    SetUp();
    add_section(SECTION_FREE);
    EXPECT_EQ(parse(std::string("B0 0 O0 d0 ") + c.commands), FAILED);
    EXPECT_EQ(messages.substr(0, std::strlen(c.message)), c.message);
    // The parser stays in front of the bad command.
    EXPECT_EQ(parse(""), FAILED);
    EXPECT_EQ(data_stream_parser_position.address, c.address);
  }
  TearDown();
  SetUp();
  std::fclose(data_stream_file);
  // Setting the pointer to null has two uses: it is the state the parser must report, and it keeps
  // TearDown from closing the file a second time.
  data_stream_file = nullptr;
  EXPECT_EQ(parse("d0 "), FAILED);
  EXPECT_EQ(messages,
            "STACK_CALCULATE: The internal data stream is closed! It should be open. Please submit a bug report!\n");
}

TEST_F(LabelLookup, StructureFieldsMoveTheAddress) {
  // The number after e is an offset from the structure's start, here 10. Offset 2 gives 12, and
  // one data byte moves the address to 13 for field. Offset 0 leads back to 10, and offset 6 gives
  // 16 for end.
  ASSERT_EQ(parse("B0 0 O10 e6 -1 e2 2 d0 Lfield e0 -3 Lstart e6 -2 Lend "), SUCCEEDED) << messages;
  EXPECT_EQ(address_of("field"), 13);
  EXPECT_EQ(address_of("start"), 10);
  EXPECT_EQ(address_of("end"), 16);
}

TEST_F(LabelLookup, LabelProperties) {
  section_record *section = add_section(SECTION_FREE);
  section->bank = 5;
  section->slot = 6;
  ASSERT_EQ(parse("B2 3 O0 b4 Loutside S1 Linside s "), SUCCEEDED);
  // The three flags choose what is added up. For outside, bank 2 plus base 4 gives 6. For inside,
  // bank and slot are those of the section, not of the B command, and the base 4 comes from the
  // stream: 5 + 4 + 6 = 15.
  const struct {
    const char *name;
    int bank, base, slot;
    double value;
  } cases[] = {
      {"outside", 1, 0, 0, 2}, {"outside", 1, 1, 0, 6}, {"outside", 0, 0, 1, 3}, {"outside", 0, 1, 0, 4},
      {"inside", 1, 0, 0, 5},  {"inside", 0, 0, 1, 6},  {"inside", 1, 1, 1, 15},
  };
  for (const auto &c : cases) {
    stack_item item{};
    item.type = ITEM_KIND_LABEL;
    // Starts as 1 so that the check below can tell that the lookup cleared it. The expected values
    // are positive, so the sign is dropped and not applied to the result.
    item.sign = 1;
    set_item_string(&item, c.name);
    ASSERT_EQ(find_label_property(&item, c.bank, c.base, c.slot), SUCCEEDED);
    EXPECT_EQ(item.type, ITEM_KIND_VALUE);
    EXPECT_EQ(item.sign, 0);
    EXPECT_EQ(item.value, c.value) << c.name << " " << c.bank << c.base << c.slot;
  }
  stack_item missing{};
  missing.type = ITEM_KIND_LABEL;
  set_item_string(&missing, "missing");
  testing::internal::CaptureStderr();
  EXPECT_EQ(find_label_property(&missing, 1, 0, 0), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "STACK_CALCULATE: Cannot find label \"missing\"!\n");
}

// Expressions use what the parser learnt: fixed addresses outside sections
// and in FORCE and OVERWRITE sections, distances inside one section.
TEST_F(LabelLookup, ExpressionsResolvePlacedLabels) {
  slots[1].start = 0x1000;
  slots[1].size = 0x100;
  add_section(SECTION_FREE);                 // 1
  add_section(SECTION_FREE);                 // 2
  add_section(SECTION_FORCE)->slot = 1;      // 3
  add_section(SECTION_OVERWRITE)->slot = 1;  // 4
  data_stream.clear();
  // The stream is written but not parsed here; the expression code has to bring the parser up to
  // date before it resolves a label. Plain is at 32, section 1 runs from 33 to 36, the empty
  // section 2 adds nothing, so forced is at 36 and over, after one byte, at 37. Slot 1 adds 0x1000
  // to these.
  EXPECT_EQ(stream_append_text("B0 1 O32 Lplain d0 S1 Lone d0 d0 d0 Ltwo s S2 Lthree s S3 Lforced s S4 d0 Lover s "),
            SUCCEEDED);
  // NUMBER_STACK means the calculation was kept for later. This happens to one+1 because a FREE
  // section has no fixed address yet, and to three-one because the two labels lie in different
  // sections, so their distance is not known.
  const struct {
    const char *expression;
    int result;
    int32_t value;
  } cases[] = {
      {"plain+1", SUCCEEDED, 0x1000 + 32 + 1},
      {"two-one", SUCCEEDED, 3},
      {"one-two", SUCCEEDED, -3},
      {"(two-one)*2", SUCCEEDED, 6},
      {"forced+0", SUCCEEDED, 0x1000 + 36},
      {"over-1", SUCCEEDED, 0x1000 + 37 - 1},
      {"one+1", NUMBER_STACK, 0},
      {"three-one", NUMBER_STACK, 0},
      {"two-unknown", NUMBER_STACK, 0},
      {"unknown+1", NUMBER_STACK, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expression);
    int32_t value = 0;
    EXPECT_EQ(calculate(c.expression, &value), c.result) << messages;
    if (c.result == SUCCEEDED) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(s_delta_counter, 0);
  }
  // -d leaves every label to the linker.
  options.label_deltas_enabled = 0;
  for (const char *expression : {"two-one", "plain+1", "forced+0"}) {
    int32_t value = 0;
    EXPECT_EQ(calculate(expression, &value), NUMBER_STACK) << expression;
  }
}

// A label that is defined after a branch is found at its true address.
TEST_F(LabelLookup, LabelsAfterInstructionsAndData) {
  // The k commands take no space. The word y640 takes 2 bytes and the two branch commands the
  // other 8, so the label lands on 10.
  ASSERT_EQ(parse("B0 0 O0 k1 y640 k2 (19 target k3 )64 0 k4 Lafter_branch k5 F lab Lend "), SUCCEEDED);
  EXPECT_EQ(address_of("after_branch"), 10);
}

TEST_F(LabelLookup, AlignUsesTheRunningAddress) {
  // Outside sections the directive writes a new origin: 6 aligned to 4 gives O8. Inside, it writes
  // fill bytes, and the address it aligns depends on the kind: a FORCE section uses the running
  // address, so 6 needs two bytes, while a FREE one counts from its own start, so 1 needs three.
  // That is sound only if the section's own alignment is a multiple, hence the refusal of 4 in a
  // section aligned to 2.
  const struct {
    const char *stream;
    int section_kind;  // -1: outside sections
    int32_t section_alignment;
    const char *in_section;
    const char *source;
    int result;
    const char *written;
    const char *messages;
    int32_t alignment;  // recorded afterwards
  } cases[] = {
      {"B0 0 O6 ", -1, 1, "", "4", SUCCEEDED, "O8 ", "", 4},
      {"B0 0 O8 ", -1, 1, "", "4", SUCCEEDED, "", "", 4},
      {"B0 0 O6 x3 0 ", -1, 1, "", "$10", SUCCEEDED, "O16 ", "", 16},
      {"B0 0 O6 ", SECTION_FORCE, 1, "", "4", SUCCEEDED, "d170 d170 ", "", 4},
      {"B0 0 O6 ", SECTION_FORCE, 1, "d0 d0 ", "4", SUCCEEDED, "", "", 4},
      {"B0 0 O6 ", SECTION_FREE, 4, "", "4", SUCCEEDED, "", "", 4},
      {"B0 0 O6 ", SECTION_FREE, 8, "d0 ", "4", SUCCEEDED, "d170 d170 d170 ", "", 4},
      {"B0 0 O5 ", SECTION_SEMIFREE, 2, "d0 ", "2", SUCCEEDED, "d170 ", "", 2},
      {"B0 0 O5 ", SECTION_SEMIFREE, 2, "d0 d0 ", "2", SUCCEEDED, "", "", 2},
      {"B0 0 O6 ", SECTION_FREE, 2, "d0 ", "4", FAILED, "",
       "DIRECTIVE_ERROR: .ALIGN works currently in FORCE .SECTIONs and .SECTIONs that have ALIGN that is a multiple "
       "of .ALIGN.\n",
       1},
      {"B0 0 O6 ", -1, 1, "", "1", FAILED, "", "DIRECTIVE_ERROR: .ALIGN needs an integer greater than 1.\n", 1},
      {"B0 0 O6 ", -1, 1, "", "lab", FAILED, "", "DIRECTIVE_ERROR: .ALIGN needs an integer greater than 1.\n", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.stream) + c.in_section + " .ALIGN " + c.source);
    TearDown();
    SetUp();
    // Has to follow SetUp, which resets the fill value to 0. The value 0xAA shows up in the stream
    // as d170.
    emptyfill = 0xAA;
    data_stream.clear();
    EXPECT_EQ(stream_append_text(c.stream), SUCCEEDED);
    if (c.section_kind >= 0) {
      add_section(c.section_kind)->alignment = c.section_alignment;
      EXPECT_EQ(stream_append_text(std::string("S1 ") + c.in_section), SUCCEEDED);
    }
    // Remembers where the prepared stream ends, so the comparison below covers just what the
    // directive wrote.
    const size_t before = stream_end();
    std::string text = ".ALIGN " + std::string(c.source) + "\n";
    source_text = static_cast<char *>(std::malloc(text.size()));
    std::memcpy(source_text, text.data(), text.size());
    source_size = static_cast<int32_t>(text.size());
    source_cursor = 0;
    // Reads the .ALIGN word as the current token, which dispatch_directive then acts on. The
    // operand is still unread in the source buffer at that point.
    ASSERT_EQ(get_next_token(), SUCCEEDED);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dispatch_directive(), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    EXPECT_EQ(stream_text(before), c.written);
    EXPECT_EQ(current_alignment, c.alignment);
  }
}

}  // namespace
