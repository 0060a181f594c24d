// Phases 2 to 4 over hand-made streams: sizes, label entries, bytes,
// unknown references and the messages of every check.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "driver_capture.h"
#include "expressions.h"
#include "hashmap.h"
#include "phase1.h"
#include "source.h"

namespace {

// Fixture that stands in for the earlier phases: tests fill the global tables through the add_
// helpers, write the command stream by hand as text, and let run() replay it through
// internal_phase_1 (phase 3) and internal_phase_2 (phase 4). The results are then read straight
// from the globals: label list, section images, ROM image and reference lists. As all of this
// state is global, it is set up afresh before each test and emptied after it.
class Backend : public ::testing::Test {
 protected:
  // The global lists link these records by raw pointer. The vectors own them, so a record stays
  // valid until reset_tables() drops it.
  std::vector<std::unique_ptr<section_record>> owned_sections;
  std::vector<std::unique_ptr<macro_record>> owned_macros;
  std::vector<std::unique_ptr<block_record>> owned_blocks;
  std::vector<std::unique_ptr<namespace_record>> owned_namespaces;

  // The tables are emptied first because an earlier test may have left entries in the globals. The
  // output kind is object, so a stream needs a bank, slot and origin before its first byte or
  // label.
  void SetUp() override {
    reset_tables();
    options.output_kind = OUTPUT_KIND_OBJECT;
    options.dry_run = 1;
    options.verbosity = 0;
    options.quiet = 0;
    options.retain_empty_sections = 0;
    if_depth = 0;
    errors_continued = 0;
    emptyfill = 0;
    file_registry.clear();
    file_registry.push_back({"main.s", 1, 0});
    options.source_file_name = "main.s";
    // One bank of 64 bytes seen through slot 0 at $1000.
    set_banks({64});
    slots[0] = slot_record{"", 0x1000, 64};
    slots[1] = slot_record{"", 0x2000, 16};
  }

  void TearDown() override {
    reset_tables();
    file_registry.clear();
    options.source_file_name.clear();
    slots[0] = slot_record{};
    slots[1] = slot_record{};
    set_banks({});
  }

  // Brings the tables back to empty; tests with a case table call it at the start of a case so
  // that labels, references and ids of the previous case cannot leak in. It leaves the options,
  // the bank layout, rom_image and rom_usage alone, so a test that depends on those must set them
  // itself.
  void reset_tables() {
    data_stream.clear();
    free_backend_tables();
    map_destroy(global_labels_map);
    global_labels_map = map_create();
    free_stacks();
    free_definitions();
    // The label maps hang on the section and namespace records but are not freed with them here,
    // so they are destroyed while the records still exist.
    for (auto &s : owned_sections)
      map_destroy(s->label_map);
    owned_sections.clear();
    for (auto &n : owned_namespaces)
      map_destroy(n->label_map);
    owned_namespaces.clear();
    owned_macros.clear();
    owned_blocks.clear();
    sections_first = sections_last = nullptr;
    section_open = 0;
    // The link is only forgotten, not deleted: a test that allocates one has to delete it itself.
    placement_links = nullptr;
    macros_first = nullptr;
    blocks_newest = nullptr;
    incbin_files.clear();
  }

  // Sets all ROM globals from one list of bank sizes so that they agree. One size counts as a
  // common bank size ({64} gives rom_bank_size 64), several count as a bank map ({8, 8} gives two
  // banks and rom_size 16), and an empty list leaves the banks undefined. The image and usage
  // arrays are zeroed to the total size.
  static void set_banks(std::vector<int32_t> sizes) {
    set_bank_layout(sizes);
    rom_size = 0;
    for (int32_t size : sizes)
      rom_size += size;
    rom_banks = static_cast<int32_t>(sizes.size());
    rom_banks_defined = sizes.empty() ? 0 : 1;
    rom_bank_map_given = sizes.size() > 1 ? 1 : 0;
    rom_bank_size_given = sizes.size() == 1 ? 1 : 0;
    rom_bank_size = sizes.size() == 1 ? sizes[0] : 0;
    rom_image.assign(static_cast<size_t>(rom_size), 0);
    rom_usage.assign(static_cast<size_t>(rom_size), 0);
  }

  // Appends a section to the global list. Ids count from 1 in order of creation, so "S1" in a
  // stream opens the first section added since the last reset; section id 0 stands for code
  // outside sections. The returned pointer stays owned by the fixture.
  section_record *add_section(const char *name, int32_t kind = SECTION_FREE) {
    auto s = std::make_unique<section_record>();
    s->name = name;
    s->id = static_cast<int32_t>(owned_sections.size()) + 1;
    s->kind = kind;
    s->label_map = map_create();
    section_record *raw = s.get();
    if (sections_last != nullptr)
      sections_last->next = raw;
    else
      sections_first = raw;
    sections_last = raw;
    owned_sections.push_back(std::move(s));
    return raw;
  }

  // Unlike sections, macros count from 0 and are put at the front of their list, so "i0 M" in a
  // stream names the first one added. The two flags choose whether local and unnamed labels inside
  // the macro get a context suffix.
  macro_record *add_macro(const char *name, int32_t isolate_local, int32_t isolate_unnamed) {
    auto m = std::make_unique<macro_record>();
    m->name = name;
    m->id = static_cast<int32_t>(owned_macros.size());
    m->isolate_local = isolate_local;
    m->isolate_unnamed = isolate_unnamed;
    m->next = macros_first;
    macros_first = m.get();
    owned_macros.push_back(std::move(m));
    return macros_first;
  }

  // A registered stack of the given items (postfix order).
  static int32_t add_stack(std::vector<stack_item> items) {
    stack *s = stack_new(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); i++)
      s->stack_items[i] = items[i];
    s->file_id = 1;
    s->line_number = 1;
    // This has to be EXPECT, not ASSERT: the fatal form returns without a value and does not
    // compile in a function that returns an id.
    EXPECT_EQ(stack_register(s), SUCCEEDED);
    return s->id;
  }
  static stack_item value_item(double v) {
    stack_item item{};
    item.type = ITEM_KIND_VALUE;
    item.value = v;
    return item;
  }
  static stack_item label_item(const char *name) {
    stack_item item{};
    item.type = ITEM_KIND_LABEL;
    set_item_string(&item, name);
    return item;
  }
  static stack_item operator_item(int op) {
    stack_item item{};
    item.type = ITEM_KIND_OPERATOR;
    // The operator code is kept in the same numeric field as a plain value; the item type tells
    // them apart.
    item.value = op;
    return item;
  }

  // Phases 3 and 4 over the stream; standard error goes to *err.
  int run(const std::string &stream, std::string *err = nullptr, std::string *out = nullptr) {
    // Replaces the stream but keeps the tables, so a second run() without reset_tables() works on
    // what the first one left.
    data_stream.clear();
    stream_append_text(stream);  // a damaged tail goes in as it stands
    // Descriptors 2 and 1 are captured separately, because messages on standard error and block
    // sizes on standard output are compared on their own. Both texts are fetched before the
    // captures go out of scope.
    captured_stream error_capture(2);
    captured_stream output_capture(1);
    int result = internal_phase_1();
    // Phase 4 is entered only after phase 3 succeeded, so when phase 3 refuses a stream the
    // captured text holds its messages alone.
    if (result == SUCCEEDED)
      result = internal_phase_2();
    std::string e = error_capture.text();
    std::string o = output_capture.text();
    if (err != nullptr)
      *err = e;
    if (out != nullptr)
      *out = o;
    return result;
  }

  // The list as the writers walk it; its count must agree.
  static std::vector<unknown_reference *> references(uint8_t list) {
    // next_reference moves the position on by itself and returns null at the end of the list.
    std::vector<unknown_reference *> found;
    size_t position = 0;
    while (unknown_reference *r = next_reference(list, &position))
      found.push_back(r);
    EXPECT_EQ(static_cast<size_t>(reference_count(list)), found.size());
    return found;
  }

  // Searches the label list instead of the maps, since anonymous names are in the list only. With
  // duplicate names the first definition is returned; null means that the label was not defined.
  static label_entry *label(const char *name) {
    for (label_entry *e = labels_first; e != nullptr; e = e->next)
      if (std::strcmp(e->name.c_str(), name) == 0)
        return e;
    return nullptr;
  }
};

// --- Phase 2 ---------------------------------------------------------------------------

TEST_F(Backend, Phase2ReportsWhatWasLeftOpen) {
  // The rows also fix the order of the checks: open .IFs come before an open section, and that
  // before missing banks. The count is printed in hexadecimal, so 18 open levels read "12". A
  // library may do without banks.
  struct {
    int32_t if_levels;
    bool open_section;
    int kind;
    bool banks;
    int result;
    const char *message;
  } cases[] = {
      {2, false, OUTPUT_KIND_OBJECT, true, FAILED, "PHASE_2: 2 x .ENDIFs are missing.\n"},
      {18, true, OUTPUT_KIND_OBJECT, true, FAILED, "PHASE_2: 12 x .ENDIFs are missing.\n"},
      {0, true, OUTPUT_KIND_OBJECT, false, FAILED,
       "PHASE_2: INCLUDE_DIRECTIVES: The section \"CODE\" was not closed.\n"},
      {0, false, OUTPUT_KIND_OBJECT, false, FAILED,
       "PHASE_2: INCLUDE_DIRECTIVES: ROMBANKS/ROMBANKMAP wasn't defined.\n"},
      {0, false, OUTPUT_KIND_LIBRARY, false, SUCCEEDED, ""},
      {0, false, OUTPUT_KIND_OBJECT, true, SUCCEEDED, ""},
  };
  add_section("CODE");
  for (const auto &c : cases) {
    if_depth = c.if_levels;
    section_open = c.open_section ? 1 : 0;
    options.output_kind = c.kind;
    rom_banks_defined = c.banks ? 1 : 0;
    // Leftover text is put in before each call so that the check below can tell whether a
    // successful phase 2 empties the buffer.
    snprintf(description_buffer, sizeof(description_buffer), "left over");
    captured_stream err(2);
    EXPECT_EQ(phase_2(), c.result) << c.message;
    EXPECT_EQ(err.text(), c.message);
    if (c.result == SUCCEEDED) {
      EXPECT_STREQ(description_buffer, "");
    }
  }
  section_open = 0;
}

// --- Phase 3: sizes, addresses, discarding ---------------------------------------------

TEST_F(Backend, SectionsGetStartsSizesAndTheirLabelsOffsets) {
  section_record *free_code = add_section("FREE");
  section_record *forced = add_section("FORCED", SECTION_FORCE);
  forced->origin = 0x20;
  section_record *back = add_section("BACK", SECTION_FORCE);
  // With advance_origin at 0 the address returns to where it was before the section, so labels
  // after it do not move on.
  back->advance_origin = 0;
  // Traced outside the sections: the byte at 4 puts "before" at 5, the 3 bytes of FREE put
  // "after_free" at 8, and the 4 bytes of FORCED put "after_forced" at 12 although that section
  // itself starts at $20. BACK starts at 12 and gives its 2 bytes back, so "after_back" is 12
  // again. Inside a section a label holds its offset, so "in_free" is 2.
  ASSERT_EQ(run("B0 0 O4 d1 Lbefore S1 y2 Lin_free d3 s Lafter_free S2 Lforced_start X2 7 s Lafter_forced "
                "S3 d1 d2 s Lafter_back "),
            SUCCEEDED);
  EXPECT_EQ(free_code->start_address, 0);
  EXPECT_EQ(free_code->data_size, 3);
  EXPECT_EQ(forced->start_address, 0x20);
  EXPECT_EQ(forced->data_size, 4);
  EXPECT_EQ(back->start_address, 12);
  EXPECT_EQ(back->data_size, 2);

  struct {
    const char *name;
    int32_t address;
    int32_t section_id;
  } expected[] = {
      {"before", 5, 0},
      {"in_free", 2, 1},
      {"after_free", 8, 0},
      // Outside sections the address goes on after the section's bytes.
      {"forced_start", 0, 2},
      {"after_forced", 12, 0},
      {"after_back", 12, 0},
  };
  for (const auto &e : expected) {
    label_entry *entry = label(e.name);
    ASSERT_NE(entry, nullptr) << e.name;
    EXPECT_EQ(entry->address, e.address) << e.name;
    EXPECT_EQ(entry->section_id, e.section_id) << e.name;
    EXPECT_EQ(entry->section_open, e.section_id != 0 ? 1 : 0) << e.name;
  }
  // Definition order is kept in the label list.
  std::vector<std::string> order;
  for (label_entry *e = labels_first; e != nullptr; e = e->next)
    order.push_back(e->name.c_str());
  EXPECT_EQ(order, (std::vector<std::string>{"before", "in_free", "after_free", "forced_start", "after_forced",
                                             "after_back"}));
  // Phase 4 laid the bytes out the same way.
  EXPECT_EQ(free_code->image, (std::vector<uint8_t>{0, 2, 3}));
  // The repeat count of X is in 16-bit values, so "X2 7" takes 4 bytes, written high byte first.
  EXPECT_EQ(forced->image, (std::vector<uint8_t>{0, 7, 0, 7}));
  EXPECT_EQ(rom_image[4], 1);
  // Usage 2 marks a byte that was really written; padding for an unknown value gets 1.
  EXPECT_EQ(rom_usage[4], 2);
}

TEST_F(Backend, EmptySectionsAreDiscardedUnlessKept) {
  // A section goes only if it has no bytes and neither its own keep flag nor the global option
  // holds it back. A label inside does not count as content. Verbosity decides about the message
  // alone, and higher levels do not repeat it.
  struct {
    int32_t keep;
    int retain;
    int verbose;
    int32_t alive;
    const char *message;
  } cases[] = {
      {0, 0, 0, 0, ""},
      {0, 0, 1, 0, "DISCARD: main.s: Discarding an empty section \"EMPTY\".\n"},
      {0, 0, 100, 0, "DISCARD: main.s: Discarding an empty section \"EMPTY\".\n"},
      {1, 0, 1, 1, ""},
      {0, 1, 1, 1, ""},
  };
  for (const auto &c : cases) {
    reset_tables();
    section_record *empty = add_section("EMPTY");
    empty->keep = c.keep;
    options.retain_empty_sections = c.retain;
    options.verbosity = c.verbose;
    // The link starts out enabled, so the check below shows that discarding the section switches
    // it off, while a kept section leaves it on.
    placement_links = new placement_link{0, empty, "OTHER", 1, nullptr};
    std::string err, out;
    EXPECT_EQ(run("B0 0 O0 f1 Loutside S1 Linside s Lafter ", &err, &out), SUCCEEDED);
    EXPECT_EQ(err, c.message);
    EXPECT_EQ(empty->alive, c.alive);
    EXPECT_EQ(label("inside")->alive, c.alive);
    EXPECT_EQ(label("outside")->alive, 1);
    EXPECT_EQ(label("after")->alive, 1);
    EXPECT_EQ(placement_links->enabled, c.alive);
    EXPECT_EQ(empty->data_size, 0);
    // It has to be deleted here, before the next reset_tables() clears the pointer.
    delete placement_links;
    placement_links = nullptr;
  }
  options.retain_empty_sections = 0;
}

TEST_F(Backend, SectionAddressSanityCheckOnlyForRecordedStarts) {
  section_record *ram = add_section("RAM", SECTION_RAM_FORCE);
  ram->origin = 0x10;
  // Its start really becomes $10, so comparing it with this 0 would report a false mismatch.
  // phase1_start_recorded stays unset, and the check must pass the section over.
  ram->phase1_start = 0;  // the initial value of a RAM section, not recorded
  section_record *code = add_section("CODE", SECTION_FORCE);
  code->origin = 0x20;
  code->phase1_start = 0x22;
  code->phase1_start_recorded = 1;
  std::string err;
  EXPECT_EQ(run("B0 0 O0 f1 k3 S1 x2 0 s k4 S2 d1 s ", &err), FAILED);
  EXPECT_EQ(err,
            "main.s:4: INTERNAL_PHASE_1: .SECTION (\"CODE\") address sanity check ($22 vs $20) failed! "
            "Please submit "
            "a bug report!\n");
  EXPECT_EQ(ram->start_address, 0x10);
}

TEST_F(Backend, BitsAreCountedAsPhase4PacksThem) {
  // 3 + 8 + 5 bits are two bytes; the label after them sits at 2.
  add_section("BITS");
  // Bits are packed from the top of each byte: 101 and the first five ones give 10111111 ($BF),
  // then the other three ones and 00001 give 11100001 ($E1). "+999" ends the run, and a label may
  // follow only at a whole byte.
  ASSERT_EQ(run("B0 0 O0 S1 +3 a5 +8 a255 +5 a1 +999 Lend s "), SUCCEEDED);
  EXPECT_EQ(label("end")->address, 2);
  EXPECT_EQ(sections_first->image, (std::vector<uint8_t>{0xBF, 0xE1}));
}

// --- Phase 3: label names ---------------------------------------------------------------

TEST_F(Backend, AnonymousNames) {
  // Anonymous are the empty name, "__", "_b" and "_f" in either case, and a run of one repeated
  // character such as "++" or "xxx", but not "xxy". Only the part before a colon counts, so "__:x"
  // stays anonymous once a macro context is added to it.
  struct {
    const char *name;
    int anonymous;
  } cases[] = {
      {"__", 1},   {"_b", 1},    {"_F", 1},  {"-", 1},      {"++", 1}, {"x", 1},  {"xxx", 1}, {"aa:b", 1}, {"_x", 0},
      {"main", 0}, {"_loop", 0}, {"xxy", 0}, {"@child", 0}, {"", 1},   {"_f", 1}, {"_bb", 0}, {"__:x", 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(is_anonymous_label(c.name), c.anonymous) << c.name;
}

TEST_F(Backend, ChildLabelsNamespacesAndMacroContexts) {
  add_section("CODE");
  add_macro("M", 1, 1);
  auto ns = std::make_unique<namespace_record>();
  ns->name = "lib";
  owned_namespaces.push_back(std::move(ns));
  // "@" adds a child to the last plain label and "@@" one to the last "@" child, so "@second" goes
  // back to the parent "main". "other" has no "@" child yet, and "@@deep" is simply appended to
  // it. The namespace prefixes plain names, while "_local" and "x" stay bare. Inside macro M the
  // local and unnamed names get the suffix ":main.s_M_0" and "plain" does not, which is why the
  // second "_here", after the macro's end, is no duplicate.
  ASSERT_EQ(run("B0 0 O0 f1 S1 Lmain d0 L@inner d0 L@@loop d0 L@second Lother L@@deep "
                "t1 lib Lspaced L@kid L_local Lx t0 "
                "i0 M L_here L__ Lplain I0 M L_here s "),
            SUCCEEDED);
  std::vector<std::string> names;
  for (label_entry *e = labels_first; e != nullptr; e = e->next)
    names.push_back(e->name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"main", "main@inner", "main@inner@loop", "main@second", "other",
                                             "other@@deep", "lib.spaced", "lib.spaced@kid", "_local", "x",
                                             "_here:main.s_M_0", "__:main.s_M_0", "plain", "_here"}));
  // map_find returns 0 when the name is present, so EXPECT_NE against 0 means that it is absent.
  void *found = nullptr;
  // Anonymous names stay out of the maps.
  EXPECT_NE(map_find(global_labels_map, "x", &found), 0);
  EXPECT_NE(map_find(global_labels_map, "__:main.s_M_0", &found), 0);
  EXPECT_EQ(map_find(global_labels_map, "lib.spaced@kid", &found), 0);
  // Local labels only in their section's map.
  EXPECT_NE(map_find(global_labels_map, "_local", &found), 0);
  EXPECT_EQ(map_find(sections_first->label_map, "_local", &found), 0);
}

TEST_F(Backend, LabelClashes) {
  // Plain names of both sections meet in one map and clash, while "_loop" may appear once in each
  // section. A duplicate is reported with both places, the first definition before the second. A
  // name entered by "Y" clashes with a label just as another label would, and a repeated "Z"
  // carries no name to clash.
  struct {
    const char *stream;
    int result;
    const char *message;
  } cases[] = {
      // Two sections without namespaces share the global map.
      {"B0 0 O0 f1 k1 S1 Lsame d0 s k2 S2 Lsame d0 s ", FAILED,
       "main.s:1: INTERNAL_PHASE_1: Label \"same\" was defined for the first time.\n"
       "main.s:2: INTERNAL_PHASE_1: Label \"same\" was defined for the second time.\n"},
      {"B0 0 O0 f1 k1 S1 L_loop d0 s k2 S2 L_loop d0 s ", SUCCEEDED, ""},
      {"B0 0 O0 f1 k1 S1 L_loop d0 k5 L_loop s ", FAILED,
       "main.s:1: INTERNAL_PHASE_1: Label \"_loop\" was defined for the first time.\n"
       "main.s:5: INTERNAL_PHASE_1: Label \"_loop\" was defined for the second time.\n"},
      {"B0 0 O0 f1 k7 Lvalue ", FAILED,
       "main.s:7: INTERNAL_PHASE_1: A definition called \"value\" exists already, cannot add a label with "
       "the same "
       "name.\n"},
      {"B0 0 O0 f1 k7 Ysym Lsym ", FAILED,
       "main.s:7: INTERNAL_PHASE_1: Label \"sym\" was defined for the first time.\n"
       "main.s:7: INTERNAL_PHASE_1: Label \"sym\" was defined for the second time.\n"},
      {"B0 0 O0 f1 Z Z ", SUCCEEDED, ""},
  };
  for (const auto &c : cases) {
    reset_tables();
    add_section("A");
    add_section("B");
    // reset_tables() frees the definitions as well, so the name has to be entered again for each
    // case.
    add_a_new_definition("value", nullptr, DEFINITION_KIND_VALUE, 0, 1);
    std::string err;
    EXPECT_EQ(run(c.stream, &err), c.result) << c.stream;
    EXPECT_EQ(err, c.message) << c.stream;
  }
}

// --- Phase 3: start checks, blocks, structures, damaged streams -----------------------

TEST_F(Backend, Phase3Refusals) {
  struct {
    int kind;
    int quiet;
    const char *stream;
    int result;
    const char *out;
    const char *err;
  } cases[] = {
      {OUTPUT_KIND_OBJECT, 0, "f1 k2 d1 ", FAILED, "",
       "main.s:2: INTERNAL_PHASE_1: .ORG needs to be set before any code/data can be accepted.\n"},
      {OUTPUT_KIND_OBJECT, 0, "f1 k2 S1 d1 s ", FAILED, "",
       "main.s:2: INTERNAL_PHASE_1: .ORG needs to be set before any code/data can be accepted.\n"},
      {OUTPUT_KIND_LIBRARY, 0, "f1 k3 t0 E j J Lx ", FAILED, "",
       "main.s:3: INTERNAL_PHASE_1: A section must be open before any code/data can be accepted.\n"},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k4 g0 d1 d2 g1 d3 k9 G d4 d5 G ", SUCCEEDED,
       "main.s:9: INTERNAL_PHASE_1: Block \"inner\" is 1 bytes in size.\n"
       "main.s:9: INTERNAL_PHASE_1: Block \"outer\" is 5 bytes in size.\n",
       ""},
      {OUTPUT_KIND_OBJECT, 1, "B0 0 O0 f1 k4 g0 d1 G ", SUCCEEDED, "", ""},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k4 g0 k5 d1 ", FAILED, "",
       "main.s:4: INTERNAL_PHASE_1: .BLOCK \"outer\" was left open.\n"},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k6 e4 -1 e0 2 d1 d2 d3 e2 1 ", FAILED, "",
       "main.s:6: INTERNAL_PHASE_1: 1 too many bytes in struct field.\n"},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k6 e4 -1 e0 2 d1 d2 e2 1 d3 e4 -2 Lafter ", SUCCEEDED, "", ""},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k8 & ", FAILED, "",
       "main.s:8: INTERNAL_PHASE_1: Unknown internal symbol \"&\"! Please submit a bug report!\n"},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k8 +4 q1 ", FAILED, "",
       "main.s:8: INTERNAL_PHASE_1: Unknown internal .BITS data type 'q'. Please submit a bug report!\n"},
      {OUTPUT_KIND_OBJECT, 0, "B0 0 O0 f1 k8 i5 gone ", FAILED, "",
       "main.s:8: .MACRO gone has gone missing! Please submit a bug report!\n"},
  };
  for (const auto &c : cases) {
    reset_tables();
    add_section("S");
    // "g0" in a stream opens "outer" and "g1" opens "inner": the command carries the id of the
    // record, not its place in the list.
    for (const char *name : {"inner", "outer"}) {
      auto b = std::make_unique<block_record>();
      b->name = name;
      b->id = name[0] == 'o' ? 0 : 1;
      b->next = blocks_newest;
      blocks_newest = b.get();
      owned_blocks.push_back(std::move(b));
    }
    options.output_kind = c.kind;
    options.quiet = c.quiet;
    std::string err, out;
    EXPECT_EQ(run(c.stream, &err, &out), c.result) << c.stream;
    EXPECT_EQ(out, c.out) << c.stream;
    EXPECT_EQ(err, c.err) << c.stream;
  }
  options.quiet = 0;
  // A short read (a command cut off at the end) names the error number it saw.
  reset_tables();
  std::string err;
  EXPECT_EQ(run("B0 0 O0 f1 k8 x", &err), FAILED);
  const std::string head =
      "main.s:8: INTERNAL_PHASE_1: Could not read enough elements from the internal data stream. errno = ";
  const std::string tail = ". Please submit a bug report!\n";
  // The error number in the middle is not fixed, so only the text around it is compared. Requiring
  // a longer message makes sure that something was printed between the two and keeps the substr
  // calls in range.
  ASSERT_GT(err.size(), head.size() + tail.size());
  EXPECT_EQ(err.substr(0, head.size()), head);
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
  // A second run on the tables left by the failed one must be refused as well.
  EXPECT_EQ(run("B0 0 O0 f1 k8 x", &err), FAILED);
}

// --- Phase 4: the write rules -----------------------------------------------------------

TEST_F(Backend, ReferencesAreWrittenOrLeftToTheLinker) {
  // $CD is the padding a section gets for bytes not yet known. The 13-bit and 10-bit kinds mix
  // their number into the high byte: "n5" adds 5 << 5 = $A0, so $1234 gives $34 $B2, and the $A0
  // is kept even while the label is open; "K4" with $234 gives $34 $06. The even kind stores half
  // of the value, $34 becoming $1A. For "m19" ($13) the 3 goes to special and makes the first byte
  // $30.
  struct {
    const char *command;              // with NAME where the name goes
    std::vector<uint8_t> with_value;  // value 0x1234 (0x34 for the 8-bit, 0x12 for 7-bit kinds)
    std::vector<uint8_t> with_label;
    int kind;
    int special;
    int bit_count;
  } cases[] = {
      {"RNAME ", {0x34}, {0xCD}, REFERENCE_8BIT, 0, 0},
      {"QNAME ", {0x34}, {0xCD}, REFERENCE_8BIT_SECOND, 0, 0},
      {"rNAME ", {0x12, 0x34}, {0xCD, 0xCD}, REFERENCE_16BIT, 0, 0},
      {". rNAME ", {0x34, 0x12}, {0xCD, 0xCD}, REFERENCE_16BIT, 4, 0},
      {"?NAME ", {0x12, 0x34}, {0xCD, 0xCD}, REFERENCE_16BIT_SECOND, 0, 0},
      {"MNAME ", {0x12, 0x34}, {0xCD, 0xCD}, REFERENCE_16BIT_THIRD, 0, 0},
      {"qNAME ", {0x00, 0x12, 0x34}, {0xCD, 0xCD, 0xCD}, REFERENCE_24BIT, 0, 0},
      {"VNAME ", {0x00, 0x00, 0x12, 0x34}, {0xCD, 0xCD, 0xCD, 0xCD}, REFERENCE_32BIT, 0, 0},
      {"FNAME ", {0x12, 0x34}, {0xCD, 0xCD}, REFERENCE_CP1610_ADDRESS, 0, 0},
      {"*NAME ", {0x1A}, {0xCD}, REFERENCE_8BIT_EVEN, 0, 0},
      {"n5 NAME ", {0x34, 0xB2}, {0x00, 0xA0}, REFERENCE_13BIT, 0, 0},
      {"K4 NAME ", {0x34, 0x06}, {0xCD, 0xCD}, REFERENCE_10BIT, 4, 0},
      {"W7 NAME ", {0x12}, {0xCD}, REFERENCE_NBIT, 0, 7},
      // Branches and displacements are never finished here.
      {"(147 NAME ", {0xCD, 0xCD, 0xCD, 0xCD}, {0xCD, 0xCD, 0xCD, 0xCD}, REFERENCE_CP1610_BRANCH, 147, 0},
      {"lNAME ", {0xCD}, {0xCD}, REFERENCE_8BIT_BRANCH, 0, 0},
      {"m19 NAME ", {0x30, 0xCD}, {0x30, 0xCD}, REFERENCE_12BIT_BRANCH, 3, 0},
      {"@9 NAME ", {0xCD}, {0xCD}, REFERENCE_PC_RELATIVE, 9, 0},
  };
  for (const auto &c : cases) {
    for (bool as_label : {false, true}) {
      reset_tables();
      add_section("CODE");
      // The value is chosen to pass the range check of its command: the 7-bit case gets $12, the
      // even case an even number, and the 10-bit case $234, which is below $400. Masking with
      // $1FFF leaves $1234 unchanged, as it already fits 13 bits.
      int32_t value = 0x1234;
      std::string cmd = c.command;
      if (cmd[0] == 'R' || cmd[0] == 'Q')
        value = 0x34;
      else if (cmd[0] == 'W')
        value = 0x12;
      else if (cmd[0] == '*')
        value = 0x34;
      else if (cmd[0] == 'n')
        value = 0x1234 & 0x1FFF;
      else if (cmd[0] == 'K')
        value = 0x234;
      add_a_new_definition("constant", nullptr, DEFINITION_KIND_VALUE, 0, value);
      cmd.replace(cmd.find("NAME"), 4, as_label ? "target" : "constant");
      std::string err;
      // "target" is defined in the same stream, after the section, and the reference must still be
      // left open: finding the label does not make its final address known.
      ASSERT_EQ(run("B0 0 O0 f1 k3 S1 " + cmd + "s Ltarget ", &err), SUCCEEDED) << cmd << err;
      EXPECT_EQ(sections_first->image, as_label ? c.with_label : c.with_value) << cmd;
      std::vector<unknown_reference *> refs = references(REFERENCE_LIST_ORDINARY);
      // Rows with equal byte lists are the branches and displacements, which are left to the
      // linker even when the value is a known constant. For the others a constant leaves no
      // reference behind.
      bool left = as_label || c.with_value == c.with_label;
      ASSERT_EQ(refs.size(), left ? 1u : 0u) << cmd;
      if (!left)
        continue;
      EXPECT_STREQ(refs[0]->name.c_str(), as_label ? "target" : "constant") << cmd;
      EXPECT_EQ(refs[0]->kind, c.kind) << cmd;
      EXPECT_EQ(refs[0]->special, c.special) << cmd;
      EXPECT_EQ(refs[0]->bit_count, c.bit_count) << cmd;
      EXPECT_EQ(refs[0]->section_id, 1) << cmd;
      EXPECT_EQ(refs[0]->section_open, 1) << cmd;
      EXPECT_EQ(refs[0]->address, 0) << cmd;
      EXPECT_EQ(refs[0]->line, 3) << cmd;
      EXPECT_EQ(refs[0]->file_id, 1) << cmd;
    }
  }
}

TEST_F(Backend, RangeChecksOfTheWriteRules) {
  // Each limit is tried from both sides: 8191 is the largest 13-bit value, 1023 the largest 10-bit
  // one and 7 the largest 3-bit one. The messages differ in notation, 8192 being printed in
  // decimal and 1024 as $400.
  struct {
    const char *stream;  // "constant" holds the value
    double value;
    int result;
    const char *message;
  } cases[] = {
      {"n0 constant ", 8191, SUCCEEDED, ""},
      {"n0 constant ", 8192, FAILED,
       "main.s:2: INTERNAL_PHASE_2: Reference value of \"constant\" (8192) is out of 13-bit range.\n"},
      {"K0 constant ", 1023, SUCCEEDED, ""},
      {"K0 constant ", 1024, FAILED,
       "main.s:2: INTERNAL_PHASE_2: Value ($400) of \"constant\" is too much to be a 10-bit value.\n"},
      {"W3 constant ", 7, SUCCEEDED, ""},
      {"W3 constant ", 8, FAILED,
       "main.s:2: INTERNAL_PHASE_2: Value ($8) of \"constant\" is too much to be a 3-bit value.\n"},
      {"*constant ", 3, FAILED, "main.s:2: INTERNAL_PHASE_2: The RAM address must be even.\n"},
      {"rtext ", 0, FAILED, "main.s:2: INTERNAL_PHASE_2: Reference to a string definition \"text\"?\n"},
      {"+3 btext ", 0, FAILED, "main.s:2: INTERNAL_PHASE_2: Reference to a string definition \"text\"?\n"},
  };
  for (const auto &c : cases) {
    reset_tables();
    add_section("CODE");
    add_a_new_definition("constant", nullptr, DEFINITION_KIND_VALUE, 0, c.value);
    add_a_new_definition("text", "abc", DEFINITION_KIND_STRING, 3, 0);
    std::string err;
    // The closing "+999" is there for the last case, which opens a run of bits.
    EXPECT_EQ(run(std::string("B0 0 O0 f1 k2 S1 ") + c.stream + "+999 s ", &err), c.result) << c.stream;
    EXPECT_EQ(err, c.message) << c.stream;
  }
}

TEST_F(Backend, CalculationsAreComputedOrLeftWithPadding) {
  // An 8-bit calculation keeps the low byte without a message, $1FF giving $FF, while the 7, 10
  // and 13-bit kinds refuse a value that is too large. Extra bits are mixed into the high byte as
  // for references: "N2" adds 2 << 5 = $40, so $1234 gives $34 $52, and "H8" turns $3FF into $FF
  // $0B. For the branch, 147 is $93, and setting bit 6 for a target without a label gives $D3.
  struct {
    const char *command;  // ID stands for the stack id
    std::vector<stack_item> items;
    std::vector<uint8_t> bytes;
    int computed;
    int type;
    int special;
    const char *message;
  } cases[] = {
      {"cID ", {value_item(0x1FF)}, {0xFF}, 1, CALCULATION_8BIT, 0, ""},
      {"CID ", {value_item(2), value_item(0x1232), operator_item(OP_ADD)}, {0x12, 0x34}, 1, CALCULATION_16BIT, 0, ""},
      {"CID ", {label_item("far"), value_item(1), operator_item(OP_ADD)}, {0xCD, 0xCD}, 0, CALCULATION_16BIT, 0, ""},
      {"TID ", {value_item(0x123456)}, {0x12, 0x34, 0x56}, 1, CALCULATION_24BIT, 0, ""},
      {"UID ", {label_item("far")}, {0xCD, 0xCD, 0xCD, 0xCD}, 0, CALCULATION_32BIT, 0, ""},
      {"-ID ", {value_item(8)}, {4}, 1, CALCULATION_8BIT_EVEN, 0, ""},
      {"-ID ",
       {value_item(7)},
       {},
       1,
       CALCULATION_8BIT_EVEN,
       0,
       "main.s:4: INTERNAL_PHASE_2: The RAM address must be even.\n"},
      {"N2 ID ", {value_item(0x1234)}, {0x34, 0x52}, 1, CALCULATION_13BIT, 0, ""},
      {"N2 ID ", {label_item("far")}, {0x00, 0x40}, 0, CALCULATION_13BIT, 0, ""},
      {"N2 ID ",
       {value_item(8192)},
       {},
       1,
       CALCULATION_13BIT,
       0,
       "main.s:4: INTERNAL_PHASE_2: Reference value of 8192 is out of 13-bit range.\n"},
      {"H8 ID ", {value_item(0x3FF)}, {0xFF, 0x0B}, 1, CALCULATION_10BIT, 8, ""},
      {"H8 ID ",
       {value_item(0x400)},
       {},
       1,
       CALCULATION_10BIT,
       8,
       "main.s:4: Value ($400) of a stack calculation is too much to be a 10-bit value.\n"},
      {"aID ",
       {value_item(128)},
       {},
       1,
       CALCULATION_7BIT,
       0,
       "main.s:4: Value ($80) of a stack calculation is too much to be a 7-bit value.\n"},
      {"{ID ", {value_item(0x123)}, {0x01, 0x23}, 1, CALCULATION_CP1610_ADDRESS, 0x40, ""},
      {"{ID ", {label_item("far")}, {0xCD, 0xCD}, 0, CALCULATION_CP1610_ADDRESS, 0, ""},
      // A branch is never finished here, and bit 6 marks a target without a label.
      {")147 ID ", {value_item(0x5000)}, {0xCD, 0xCD, 0xCD, 0xCD}, 0, CALCULATION_CP1610_BRANCH, 0xD3, ""},
      {")147 ID ", {label_item("far")}, {0xCD, 0xCD, 0xCD, 0xCD}, 0, CALCULATION_CP1610_BRANCH, 0x93, ""},
  };
  for (const auto &c : cases) {
    reset_tables();
    add_section("CODE");
    int32_t id = add_stack(c.items);
    std::string cmd = c.command;
    // The number comes from stack_register, so it is put into the command text at run time instead
    // of being fixed in the table.
    cmd.replace(cmd.find("ID"), 2, std::to_string(id));
    std::string err;
    int expected = c.message[0] == 0 ? SUCCEEDED : FAILED;
    EXPECT_EQ(run("B0 0 O0 f1 k4 S1 " + cmd + "s ", &err), expected) << cmd;
    EXPECT_EQ(err, c.message) << cmd;
    // After a refusal the bytes and the record are not compared; their columns in those rows serve
    // as fillers.
    if (expected == FAILED)
      continue;
    EXPECT_EQ(sections_first->image, c.bytes) << cmd;
    // A case registers one stack, which has number 0 after phase 4 has renumbered them.
    stack *s = stack_get(0, 0);
    ASSERT_NE(s, nullptr);
    // Here this field tells whether the stack is finished: 1 when phase 4 computed it, 0 when it
    // is left to the linker. The position on the next line runs the other way round.
    EXPECT_EQ(s->in_function_body, c.computed) << cmd;
    EXPECT_EQ(s->position, c.computed ? 0 : 1) << cmd;
    EXPECT_EQ(s->type, c.type) << cmd;
    EXPECT_EQ(s->special_kind, c.special) << cmd;
    EXPECT_EQ(s->address, 0) << cmd;
    EXPECT_EQ(s->bank, 0) << cmd;
  }
}

TEST_F(Backend, MissingStacksAreReported) {
  add_section("CODE");
  std::string err;
  // No stack is registered at all, so any number is missing. The calculation and the assertion
  // commands look their stack up separately and name their own kind in the message.
  EXPECT_EQ(run("B0 0 O0 f1 k2 S1 C9 s ", &err), FAILED);
  EXPECT_EQ(err,
            "main.s:2: INTERNAL_PHASE_2: Could not find computation stack number 9. ZEB corruption detected. "
            "Please "
            "send a bug report!\n");
  EXPECT_EQ(run("B0 0 O0 f1 k2 S1 ~9 s ", &err), FAILED);
  EXPECT_EQ(err,
            "main.s:2: INTERNAL_PHASE_2: Could not find assertion stack number 9. ZEB corruption detected. Please "
            "send a bug report!\n");
}

TEST_F(Backend, BitsFieldsPackValuesReferencesAndStacks) {
  add_section("CODE");
  int32_t known = add_stack({value_item(1)});
  int32_t pending = add_stack({label_item("far")});
  std::string stream =
      "B0 0 O0 f1 k2 S1 +3 a5 +2 bfar +2 c" + std::to_string(known) + " +4 c" + std::to_string(pending) + " +999 s ";
  // Phase 4 renumbers the stacks at its end: keep the records.
  stack *known_stack = stack_get(known, 0);
  stack *s = stack_get(pending, 0);
  ASSERT_EQ(run(stream), SUCCEEDED);
  // 101 00 01 | 0000 then flushed.
  EXPECT_EQ(sections_first->image, (std::vector<uint8_t>{0xA2, 0x00}));
  std::vector<unknown_reference *> refs = references(REFERENCE_LIST_ORDINARY);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->kind, REFERENCE_BITS);
  EXPECT_EQ(refs[0]->bit_position, 3);
  EXPECT_EQ(refs[0]->bit_count, 2);
  EXPECT_EQ(s->type, CALCULATION_BITS);
  // The pending field begins after 3 + 2 + 2 = 7 bits, so it runs from the last bit of byte 0 into
  // byte 1. The recorded address is that of the byte in which it starts.
  EXPECT_EQ(s->bit_offset, 7);
  EXPECT_EQ(s->bit_count, 4);
  EXPECT_EQ(s->address, 0);
  EXPECT_EQ(s->position, 1);
  EXPECT_EQ(known_stack->in_function_body, 1);
  // Stacks for the linker come first after the renumbering.
  EXPECT_EQ(s->id, 0);
  EXPECT_EQ(known_stack->id, 1);
}

// --- Phase 4: the ROM image and its checks ----------------------------------------------

TEST_F(Backend, MemInsertChecksAndWarnings) {
  set_banks({8, 8});
  rom_bank_size_given = 0;
  slots[0] = slot_record{"", 0x1000, 8};
  slots[1] = slot_record{"", 0x2000, 4};
  // Writing the same value again is silent, and a different value warns without failing. The
  // number in the warning is the usage mark found there: 2 after a written byte, 1 after padding.
  // Leaving a bank or a slot does fail: in slot 1, which is 4 bytes long, offset 4 is refused
  // although the bank has 8. A 16-bit padding at offset 7 fails on its second byte.
  struct {
    const char *stream;
    int result;
    const char *message;
  } cases[] = {
      {"B0 0 O0 f1 k2 d1 d1 O0 d1 ", SUCCEEDED, ""},
      {"B0 0 O0 f1 k2 d1 O0 k3 d2 ", SUCCEEDED,
       "MEM_INSERT: 2. write into $00000000 (old: $01, new: $02).\n   ^ main.s:3: Writing a byte\n"},
      {"B0 0 O0 f1 k2 rfar O0 k3 d0 d7 ", SUCCEEDED,
       "MEM_INSERT: 1. write into $00000001 (old: $00, new: $07).\n   ^ main.s:3: Writing a byte\n"},
      {"B0 0 O7 f1 k2 d1 k3 d2 ", FAILED,
       "MEM_INSERT: Origin ($8) overflows from bank (0).\n   ^ main.s:3: Writing a byte\n"},
      {"B1 1 O3 f1 k2 d1 k3 d2 ", FAILED,
       "MEM_INSERT: The current address ($00002004) overflows from SLOT 1.\n   ^ main.s:3: Writing a byte\n"},
      {"B1 0 O7 f1 k2 rfar ", FAILED,
       "MEM_INSERT_PADDING: Origin ($8) overflows from bank (1).\n   ^ main.s:2: Inserting padding for a "
       "16-bit "
       "reference\n"},
  };
  for (const auto &c : cases) {
    reset_tables();
    // reset_tables() does not touch the ROM arrays, and bytes left from the previous case would
    // set off overwrite warnings in this one.
    rom_image.assign(16, 0);
    rom_usage.assign(16, 0);
    std::string err;
    EXPECT_EQ(run(c.stream, &err), c.result) << c.stream;
    EXPECT_EQ(err, c.message) << c.stream;
  }
  // The ROM size check comes second: a bank table larger than the image.
  reset_tables();
  rom_image.assign(4, 0);
  rom_usage.assign(4, 0);
  rom_size = 4;
  std::string err;
  // Offset 4 is inside the bank and the slot, both 8 bytes long, so the check against rom_size = 4
  // is the one that refuses it.
  EXPECT_EQ(run("B0 0 O4 f1 k9 d1 ", &err), FAILED);
  EXPECT_EQ(err,
            "MEM_INSERT: The current address ($00000004) exceeds the size of the ROM ($00000004).\n"
            "   ^ main.s:9: Writing a byte\n");
}

TEST_F(Backend, PaddingOutsideSectionsMarksUsageOnly) {
  // A nonzero byte is placed where the padding will fall, to show that the image is left as it is
  // there. Inside a section the same padding would write $CD.
  rom_image[2] = 0x55;
  ASSERT_EQ(run("B0 0 O0 d9 F label d8 "), SUCCEEDED);
  EXPECT_EQ(std::vector<uint8_t>(rom_image.begin(), rom_image.begin() + 5), (std::vector<uint8_t>{9, 0, 0x55, 8, 0}));
  EXPECT_EQ(std::vector<uint8_t>(rom_usage.begin(), rom_usage.begin() + 5), (std::vector<uint8_t>{2, 1, 1, 2, 0}));
  std::vector<unknown_reference *> refs = references(REFERENCE_LIST_ORDINARY);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0]->kind, REFERENCE_CP1610_ADDRESS);
  EXPECT_EQ(refs[0]->address, 1);
  EXPECT_EQ(refs[0]->section_id, 0);
  EXPECT_EQ(refs[0]->slot, 0);
}

TEST_F(Backend, SectionSizeFillsWithTheEmptyFillByte) {
  // A given size is a fixed length: shorter data is filled up to it and longer data is refused.
  section_record *sized = add_section("SIZED");
  sized->size_given = 1;
  sized->size = 16;
  emptyfill = 0xEE;
  // Five 16-bit values of 257 ($0101) make 10 bytes of 1, and the 6 bytes up to the given size of
  // 16 get emptyfill. data_size then reports the full 16, not the 10 that were written.
  ASSERT_EQ(run("B0 0 O0 S1 X5 257 s "), SUCCEEDED);
  std::vector<uint8_t> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(sized->image, expected);
  EXPECT_EQ(sized->data_size, 16);

  reset_tables();
  section_record *small = add_section("SMALL");
  small->size_given = 1;
  small->size = 2;
  std::string err;
  EXPECT_EQ(run("B0 0 O0 f1 S1 d1 d2 d3 s ", &err), FAILED);
  EXPECT_EQ(err, "main.s: INTERNAL_PHASE_2: Section \"SMALL\" (size 3) doesn't fit into the specified 2 bytes.\n");
}

TEST_F(Backend, BankHeaderReferencesGoToTheirOwnList) {
  add_section("BANKHEADER", SECTION_HEADER);
  add_section("CODE");
  // The same kind of reference is made in both sections, so the section it stands in decides which
  // list it joins.
  ASSERT_EQ(run("B0 0 O0 S1 rstart s S2 rother s "), SUCCEEDED);
  ASSERT_EQ(references(REFERENCE_LIST_BANKHEADER).size(), 1u);
  EXPECT_STREQ(references(REFERENCE_LIST_BANKHEADER)[0]->name.c_str(), "start");
  ASSERT_EQ(references(REFERENCE_LIST_ORDINARY).size(), 1u);
  EXPECT_STREQ(references(REFERENCE_LIST_ORDINARY)[0]->name.c_str(), "other");

  reset_tables();
  add_section("BANKHEADER", SECTION_HEADER);
  std::string err;
  // A local name is refused only because it is used inside the bank header; the reference to
  // "start" above passes in the same place.
  EXPECT_EQ(run("B0 0 O0 f1 k5 S1 r_local s ", &err), FAILED);
  EXPECT_EQ(err,
            "main.s:5: _NEW_UNKNOWN_REFERENCE: Referring to a local label (\"_local\") from inside a bank header "
            "section is not allowed.\n");
  // The refused record is handed back, in neither list.
  EXPECT_TRUE(references(REFERENCE_LIST_BANKHEADER).empty());
  EXPECT_TRUE(references(REFERENCE_LIST_ORDINARY).empty());
}

TEST_F(Backend, ReturnOrgIncbinAndStructurePositions) {
  section_record *back = add_section("BACK", SECTION_FORCE);
  back->origin = 8;
  back->advance_origin = 0;
  incbin_files.push_back({"data.bin", {1, 2, 3, 4, 5, 6}});
  emptyfill = 0xFF;
  // In "D0 1 2 4" file 0 is read from offset 2 for 4 bytes with each pair swapped, so 3 4 5 6
  // arrives as 4 3 6 5. "D0 0 0 1" adds the first byte unswapped at address 8. The structure
  // starts at 9, its position 4 puts the 12 at address 13, and its end at position 6 puts the 13
  // at 15. The two bytes of BACK go into its own image, so address 8 in the ROM stays free.
  ASSERT_EQ(run("B0 0 O2 d9 S1 d7 d7 s d10 D0 1 2 4 D0 0 0 1 e6 -1 e0 1 d11 e4 2 d12 e6 -2 d13 "), SUCCEEDED);
  // RETURNORG puts pc back to 3 (the address after d9) for d10.
  // The structure's skipped bytes stay unwritten; only those on the way to
  // its end become fill data.
  std::vector<uint8_t> expected = {0, 0, 9, 10, 4, 3, 6, 5, 1, 11, 0, 0, 0, 12, 0xFF, 13};
  EXPECT_EQ(std::vector<uint8_t>(rom_image.begin(), rom_image.begin() + 16), expected);
}

TEST_F(Backend, DiscardedSectionsAreNotOpenedInPhase4) {
  section_record *empty = add_section("EMPTY");
  // The section has a label but no bytes, so phase 3 marks it as not alive. Phase 4 then passes
  // over it, and the 2 lands directly behind the 1.
  ASSERT_EQ(run("B0 0 O0 d1 S1 Linside s d2 "), SUCCEEDED);
  EXPECT_EQ(empty->alive, 0);
  EXPECT_TRUE(empty->image.empty());
  EXPECT_EQ(rom_image[1], 2);
}

TEST_F(Backend, ChildLabelReferencesAndNamespacedReferences) {
  add_section("CODE");
  // "lib.helper" is defined in this file under the file namespace.
  ASSERT_EQ(run("B0 0 O0 f1 S1 t1 lib Lhelper d0 t0 Lmain L@inner d0 r@@loop t1 lib rhelper rother s "), SUCCEEDED);
  std::vector<std::string> names;
  for (unknown_reference *r : references(REFERENCE_LIST_ORDINARY))
    names.push_back(r->name.c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"main@inner@loop", "lib.helper", "other"}));
}

TEST_F(Backend, ContinuedErrorsFailAtTheEnd) {
  errors_continued = 1;
  // Phase 3 or 4 does not stop for an error that was passed over earlier. The byte in the image
  // shows that phase 4 did its work and that only the result is turned into a failure.
  EXPECT_EQ(run("B0 0 O0 d1 "), FAILED);
  EXPECT_EQ(rom_image[0], 1);
}

}  // namespace

namespace {

TEST_F(Backend, NameStepsRefuseNamesThatGrowTooLong) {
  // The name with its underscore has 2041 characters and fits by itself. The suffix ":main.s_M_0"
  // adds 11 more, and it is the sum of 2052 that is refused.
  const std::string long_name(2040, 'a');
  const std::string parent = "p" + std::string(1000, 'b');
  const std::string child = "@" + std::string(1045, 'c');
  struct {
    std::string stream;
    std::string message;
  } cases[] = {
      // parent (1001) + child (1046) = 2047 characters: one too many.
      {"B0 0 O0 f1 k2 L" + parent + " L" + child + " ",
       "main.s:2: MANGLE_LABEL: Child label expands to \"" + parent + child + "\" which is 1 characters too large.\n"},
      // "ns." + 2045 characters = 2048: one past the limit.
      {"B0 0 O0 f1 k3 t1 ns L" + std::string(2044, 'z') + "y ", "main.s:3: ADD_NAMESPACE: Label expands to \"ns." +
                                                                    std::string(2044, 'z') +
                                                                    "y\" which is 1 characters too "
                                                                    "large.\n"},
      {"B0 0 O0 f1 k4 S1 i0 M L_" + long_name + " ",
       "main.s:4: Cannot add context name to the anonymous/local label, buffer is too small!\n   (new label "
       "would "
       "have been \"_" +
           long_name + ":main.s_M_0\")\n"},
  };
  for (const auto &c : cases) {
    reset_tables();
    add_section("CODE");
    // Only local labels are isolated, which is enough for the last case, as its name begins with
    // an underscore.
    add_macro("M", 1, 0);
    std::string err;
    EXPECT_EQ(run(c.stream, &err), FAILED);
    EXPECT_EQ(err, c.message);
  }
  // One character less fits.
  reset_tables();
  // Both expanded names come to 2046 characters: 1001 + 1045 for the child, and 3 + 2043 for the
  // one with the namespace.
  const std::string shorter = "@" + std::string(1044, 'c');
  EXPECT_EQ(run("B0 0 O0 L" + parent + " L" + shorter + " t1 ns L" + std::string(2042, 'z') + "y "), SUCCEEDED);
  EXPECT_NE(label((parent + shorter).c_str()), nullptr);
  EXPECT_NE(label(("ns." + std::string(2042, 'z') + "y").c_str()), nullptr);
}

TEST_F(Backend, SpecialValuesAndExplicitSectionAddresses) {
  add_section("CODE", SECTION_FORCE);
  int32_t id = add_stack({label_item("far")});
  stack *s = stack_get(id, 0);
  // "A" opens a section at a given address; "v" marks later references and
  // 8-bit calculations; "P"/"p" save and restore the address in phase 3.
  ASSERT_EQ(run("B0 0 O0 A1 48 v9 rfar c" + std::to_string(id) + " s P d1 p Lback "), SUCCEEDED);
  EXPECT_EQ(sections_first->start_address, 48);
  std::vector<unknown_reference *> refs = references(REFERENCE_LIST_ORDINARY);
  ASSERT_FALSE(refs.empty());
  EXPECT_EQ(refs[0]->special, 9);
  EXPECT_EQ(s->special_kind, 9);
  EXPECT_EQ(label("back")->address, 3);
}

TEST_F(Backend, IncbinOutsideItsDataIsADamagedStream) {
  incbin_files.push_back({"data.bin", {1, 2}});
  std::string err;
  // Offset 1 plus length 4 would need 5 bytes and the file has 2. Phase 3 only counts the length
  // and lets this pass; phase 4, which copies the data, reports it as a short stream.
  EXPECT_EQ(run("B0 0 O0 f1 k2 D0 0 1 4 ", &err), FAILED);
  EXPECT_EQ(err,
            "main.s:2: INTERNAL_PHASE_2: Could not read enough elements from the internal data stream. "
            "Please submit a "
            "bug report!\n");
}

}  // namespace

// --- All replays of one stream ------------------------------------------------------------

// A stream with every command the assembler writes, replayed by the phase 1
// label lookup, phase 3, the list-file collector and phase 4: each label's
// place, each section's size and each line's address agree among them, and
// phase 4 writes the byte after each label where phase 3 put the label.
TEST_F(Backend, EveryReplayCountsEveryCommandAlike) {
  // The bank has to be large enough for the long stream outside the sections and for a section
  // placed at 600.
  set_banks({1024});
  slots[0] = slot_record{"", 0x1000, 1024};
  section_record *free_section = add_section("FREE");
  section_record *placed = add_section("PLACED", SECTION_FORCE);
  add_macro("plain", 0, 0);
  incbin_files.push_back({"data.bin", {1, 2, 3, 4, 5, 6}});
  auto value_stack = [](double v) { return add_stack({value_item(v)}); };

  // Each label is followed by two marks of its own line (the second item
  // then carries the label's address and no bytes) and its marker byte.
  struct placed_label {
    std::string name;
    int32_t line;
    bool in_section;
  };
  std::vector<placed_label> placed_labels;
  auto label_here = [&](const char *name, const char *full_name, bool in_section) {
    // The line number doubles as the marker byte. With 13 labels it runs from 100 to 112, so it
    // fits in one byte and tells the labels apart; many more labels would break that.
    const int32_t line = 100 + static_cast<int32_t>(placed_labels.size());
    stream_command_text(stream_op::LABEL, name);
    stream_line_mark(line);
    stream_line_mark(line);
    stream_command(stream_op::BYTE, line);
    // The name after expansion is given separately, because a namespace changes it: "named" is
    // looked up as "lib.named".
    placed_labels.push_back({full_name, line, in_section});
  };

  data_stream.clear();
  stream_command2(stream_op::BANK_SLOT, 0, 0);
  stream_command(stream_op::ORIGIN, 0);
  stream_command(stream_op::FILE_ID, 1);
  stream_command(stream_op::NAMESPACE, NAMESPACE_NONE);
  label_here("start", "start", false);
  stream_command(stream_op::BYTE, 1);
  stream_command(stream_op::WORD, 2);
  stream_command(stream_op::VALUE_24, 3);
  stream_command(stream_op::VALUE_32, 4);
  label_here("values", "values", false);
  stream_command2(stream_op::FILL_8, 2, 5);
  stream_command2(stream_op::FILL_16, 2, 6);
  stream_command2(stream_op::FILL_24, 1, 7);
  stream_command2(stream_op::FILL_32, 1, 8);
  label_here("fills", "fills", false);
  stream_command2(stream_op::SKIP, 3, 0);
  stream_command2(stream_op::SKIP, -1, 0);
  stream_command4(stream_op::INCBIN, 0, 1, 2, 4);
  label_here("skips", "skips", false);
  // The three fields have 3 + 7 + 4 = 14 bits, so each replay has to round them up to 2 bytes when
  // the run is finished.
  stream_bits(3, bits_op::VALUE, 5);
  stream_bits(7, bits_op::STACK, value_stack(9));
  stream_bits_label(4, "outside");
  stream_command(stream_op::BITS, BITS_FINISH);
  label_here("bits", "bits", false);
  stream_command_bare(stream_op::SWAP_NEXT);
  stream_command_text(stream_op::REF_16, "outside");
  stream_command(stream_op::SPECIAL_VALUE, 0);
  for (stream_op op :
       {stream_op::CALC_8, stream_op::CALC_8_EVEN, stream_op::CALC_16, stream_op::CALC_16_SECOND, stream_op::CALC_24,
        stream_op::CALC_32, stream_op::CALC_7, stream_op::CALC_CP1610_ADDRESS, stream_op::ASSERT})
    stream_command(op, value_stack(2));
  for (stream_op op : {stream_op::CALC_13, stream_op::CALC_10, stream_op::CALC_CP1610_BRANCH})
    stream_command2(op, 1, value_stack(4));
  label_here("calculations", "calculations", false);
  // "outside" is defined nowhere, so each of these commands leaves padding, and the padding has to
  // be as long as the finished value would be.
  for (stream_op op : {stream_op::REF_8, stream_op::REF_8_SECOND, stream_op::REF_8_EVEN, stream_op::REF_16,
                       stream_op::REF_16_SECOND, stream_op::REF_16_THIRD, stream_op::REF_24, stream_op::REF_32,
                       stream_op::REF_CP1610_ADDRESS, stream_op::REF_8_BRANCH})
    stream_command_text(op, "outside");
  for (stream_op op : {stream_op::REF_CP1610_BRANCH, stream_op::REF_13, stream_op::REF_10, stream_op::REF_NBIT,
                       stream_op::REF_12_BRANCH, stream_op::REF_PC_RELATIVE})
    stream_command_int_text(op, 3, "outside");
  label_here("references", "references", false);
  stream_command_bare(stream_op::SAVE_ADDRESS);
  stream_command_bare(stream_op::RESTORE_ADDRESS);
  stream_command(stream_op::BLOCK, 1);
  stream_command_int_text(stream_op::MACRO_START, 0, "plain");
  stream_command_bare(stream_op::REPETITION_START);
  label_here("inside_macro", "inside_macro", false);
  stream_command_bare(stream_op::REPETITION_END);
  stream_command_int_text(stream_op::MACRO_END, 0, "plain");
  stream_command_bare(stream_op::BLOCK_END);
  // One byte is written into a structure of 6. The label after it is right only if each replay
  // goes to the structure's end instead of adding up the bytes written.
  stream_command2(stream_op::STRUCT_POSITION, 6, STRUCT_INSTANCE_START);
  stream_command2(stream_op::STRUCT_POSITION, 2, 2);
  stream_command(stream_op::BYTE, 1);
  stream_command2(stream_op::STRUCT_POSITION, 0, STRUCT_FIELDS_DONE);
  stream_command2(stream_op::STRUCT_POSITION, 6, STRUCT_INSTANCE_END);
  label_here("structure", "structure", false);
  stream_command_text(stream_op::SYMBOL, "symbol");
  stream_command_bare(stream_op::BREAKPOINT);
  stream_command_int_text(stream_op::NAMESPACE, NAMESPACE_NAMED, "lib");
  label_here("named", "lib.named", false);
  stream_command(stream_op::NAMESPACE, NAMESPACE_NONE);
  stream_command(stream_op::SECTION, free_section->id);
  stream_command(stream_op::WORD, 1);
  label_here("in_free", "in_free", true);
  stream_command2(stream_op::FILL_8, 3, 0);
  // An item counts the bytes since the mark before it, so this last mark takes in the three fill
  // bytes. FREE has 2 + 1 + 3 = 6 bytes, and the sum over its items must come to the same.
  stream_line_mark(1);
  stream_command_bare(stream_op::SECTION_END);
  stream_command2(stream_op::SECTION_AT, placed->id, 600);
  stream_command(stream_op::VALUE_24, 1);
  label_here("in_placed", "in_placed", true);
  stream_bits(9, bits_op::VALUE, 1);
  stream_command(stream_op::BITS, BITS_FINISH);
  stream_line_mark(2);
  stream_command_bare(stream_op::SECTION_END);
  label_here("after", "after", false);
  stream_command_bare(stream_op::FILE_END);
  // The stream holds just the block's number, so the record can be made after the commands are
  // written, but it has to be in place before the first replay.
  auto block = std::make_unique<block_record>();
  block->id = 1;
  blocks_newest = block.get();
  owned_blocks.push_back(std::move(block));

  // The phase 1 label lookup over the whole stream.
  free_data_stream_parser();
  // The commands come from data_stream in memory; the parser is given an open but empty file
  // beside it. phase_1_running is set for this replay alone and cleared before phase 3.
  data_stream_file = std::fopen("/dev/null", "r");
  phase_1_running = 1;
  ASSERT_EQ(data_stream_parser_parse(), SUCCEEDED);
  phase_1_running = 0;
  std::fclose(data_stream_file);
  data_stream_file = nullptr;

  captured_stream error_capture(2);
  captured_stream output_capture(1);
  // Phase 3 goes first because it sets the label entries and section sizes that the others are
  // compared with. The captures hold back the block size report and supply the text for a failed
  // step.
  ASSERT_EQ(internal_phase_1(), SUCCEEDED) << error_capture.text();
  ASSERT_EQ(listfile_collect(), SUCCEEDED) << error_capture.text();
  ASSERT_EQ(internal_phase_2(), SUCCEEDED) << error_capture.text();

  for (const section_record *s : {free_section, placed}) {
    // The left side comes from the phase 1 lookup and the right side from phase 3.
    EXPECT_EQ(s->phase1_size, s->data_size) << s->name;
    int32_t listed = 0;
    for (const listfile_item &item : listfile_section_items[static_cast<size_t>(s->id)])
      if (item.command == 'k')
        listed += item.values[1];
    EXPECT_EQ(listed, s->data_size) << s->name;
    EXPECT_EQ(static_cast<int32_t>(s->image.size()), s->data_size) << s->name;
  }
  EXPECT_EQ(placed->start_address, 600);
  for (const placed_label &expected : placed_labels) {
    const label_entry *entry = label(expected.name.c_str());
    ASSERT_NE(entry, nullptr) << expected.name;
    data_stream_item *early = data_stream_parser_find_label(expected.name.c_str());
    ASSERT_NE(early, nullptr) << expected.name;
    // The early lookup holds addresses that include the section's start, while a phase 3 entry
    // holds the offset in its section, so the start is taken off first. For "in_placed" both come
    // to 3, after the 24-bit value.
    const int32_t early_offset = early->address - (early->section != nullptr ? early->section->phase1_start : 0);
    EXPECT_EQ(early_offset, entry->address) << expected.name;
    EXPECT_EQ(early->section, entry->section) << expected.name;
    const size_t at = static_cast<size_t>(entry->address);
    const size_t room = entry->section != nullptr ? entry->section->image.size() : rom_image.size();
    // Stops the test before a wrong address is used as an index in the next check.
    ASSERT_LT(at, room) << expected.name;
    EXPECT_EQ(entry->section != nullptr ? entry->section->image[at] : rom_image[at], expected.line) << expected.name;
    // The global item list is searched only for labels outside sections; the items of the two
    // sections were compared by their byte sums above.
    if (expected.in_section)
      continue;
    bool listed = false;
    // Two items carry the label's line. Asking for zero bytes picks the second, whose address is
    // that of the label itself. The flag makes sure that such an item was found, as the loop would
    // otherwise pass without comparing anything.
    for (const listfile_item &item : listfile_global_items)
      if (item.command == 'k' && item.values[7] == expected.line - 1 && item.values[1] == 0) {
        EXPECT_EQ(item.values[2], entry->address) << expected.name;
        listed = true;
      }
    EXPECT_TRUE(listed) << expected.name;
  }
  free_data_stream_parser();
}
