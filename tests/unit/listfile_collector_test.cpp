// The list-file collector over hand-made streams: the values of its items
// outside and inside sections, macro and repetition levels, positioning
// commands, and the messages of a damaged stream or a count that differs
// from phase 3's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "driver_capture.h"
#include "hashmap.h"
#include "source.h"

namespace {

using values = std::vector<int32_t>;

class ListfileCollector : public ::testing::Test {
 protected:
  std::vector<std::unique_ptr<section_record>> owned_sections;
  std::vector<std::unique_ptr<macro_record>> owned_macros;

  void SetUp() override {
    reset();
    options.output_kind = OUTPUT_KIND_OBJECT;
    options.verbosity = 0;
    options.quiet = 1;
    options.retain_empty_sections = 0;
    file_registry.clear();
    file_registry.push_back({"main.s", 1, 0});
    file_registry.push_back({"macros.s", 2, 0});
    file_registry.push_back({"deep.s", 3, 0});
    file_registry.push_back({"deeper.s", 4, 0});
  }

  void TearDown() override {
    reset();
    file_registry.clear();
    options.quiet = 0;
  }

  void reset() {
    data_stream.clear();
    free_backend_tables();
    map_destroy(global_labels_map);
    global_labels_map = map_create();
    for (auto &s : owned_sections)
      map_destroy(s->label_map);
    owned_sections.clear();
    owned_macros.clear();
    sections_first = sections_last = nullptr;
    macros_first = nullptr;
    global_list_items = 0;
    listfile_global_items.clear();
    listfile_section_items.clear();
  }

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

  void add_macro(const char *name, int32_t file_id) {
    auto m = std::make_unique<macro_record>();
    m->name = name;
    m->id = static_cast<int32_t>(owned_macros.size());
    m->file_id = file_id;
    m->next = macros_first;
    macros_first = m.get();
    owned_macros.push_back(std::move(m));
  }

  // Phase 3 counts, then the collector; standard error goes to *err.
  int run(const std::string &stream, std::string *err = nullptr) {
    data_stream.clear();
    stream_append_text(stream);  // a damaged tail goes in as it stands
    captured_stream error_capture(2);
    int result = internal_phase_1();
    EXPECT_EQ(result, SUCCEEDED) << "phase 3 refused the stream";
    if (result == SUCCEEDED)
      result = listfile_collect();
    std::string e = error_capture.text();
    if (err != nullptr)
      *err = e;
    else
      EXPECT_EQ(e, "");
    return result;
  }

  // The collector alone, with the outside count given by hand.
  static int collect_only(const std::string &stream, int32_t counted, std::string *err) {
    data_stream.clear();
    stream_append_text(stream);  // a damaged tail goes in as it stands
    global_list_items = counted;
    captured_stream error_capture(2);
    int result = listfile_collect();
    *err = error_capture.text();
    return result;
  }

  // "f<id>" or "k v1 v2 ...", for readable comparisons.
  static std::vector<std::string> shown(const std::vector<listfile_item> &items, int k_values) {
    std::vector<std::string> lines;
    for (const listfile_item &item : items) {
      std::string line(1, item.command);
      int count = item.command == 'k' ? k_values : 1;
      for (int i = 0; i < count; i++)
        line += " " + std::to_string(item.values[i]);
      lines.push_back(line);
    }
    return lines;
  }
  static std::vector<std::string> outside() { return shown(listfile_global_items, 10); }
  static std::vector<std::string> inside(int32_t id) {
    if (static_cast<size_t>(id) >= listfile_section_items.size())
      return {};
    return shown(listfile_section_items[static_cast<size_t>(id)], 7);
  }
};

// Outside: outer line - 1, bytes, address where they began, base, bank,
// slot, index, line - 1, file, macro flag.
TEST_F(ListfileCollector, OutsideItemsCarryLinesBytesAndPlacement) {
  ASSERT_EQ(run("B1 2 O16 b3 f1 k1 d1 d2 k2 y5 k3 O40 k4 x3 0 X2 0 D0 0 0 0 k5 "), SUCCEEDED);
  EXPECT_EQ(outside(), (std::vector<std::string>{
                           "f 1",
                           "k 0 0 16 3 1 2 1 0 1 0",
                           // the second line's item counts the first line's two bytes
                           "k 1 2 16 3 1 2 2 1 1 0",
                           "k 2 2 18 3 1 2 3 2 1 0",
                           // an origin moves the address, not the byte count
                           "k 3 0 40 3 1 2 4 3 1 0",
                           "k 4 7 40 3 1 2 5 4 1 0",
                       }));
}

TEST_F(ListfileCollector, SectionsStartWithAFileItemAndKeepTheirOwnSequence) {
  section_record *code = add_section("CODE", SECTION_FORCE);
  code->origin = 100;
  code->base = 7;
  section_record *back = add_section("BACK", SECTION_FORCE);
  back->origin = 200;
  back->advance_origin = 0;
  ASSERT_EQ(run("B0 0 O10 b5 f1 k1 d1 S1 k2 d1 d2 k3 y0 s k4 d3 k5 S2 k6 d4 s k7 d5 k8 "), SUCCEEDED);
  EXPECT_EQ(inside(1), (std::vector<std::string>{
                           "f 1",
                           "k 1 0 0 3 1 1 0",
                           "k 2 2 0 4 2 1 0",
                       }));
  EXPECT_EQ(inside(2), (std::vector<std::string>{"f 1", "k 5 0 0 8 5 1 0"}));
  // The collector's address goes on through a section (from 11 to 15: it
  // does not jump to the section's start) and a RETURNORG section puts it
  // back; the section's base holds only while it is open.
  EXPECT_EQ(outside(), (std::vector<std::string>{
                           "f 1",
                           "k 0 0 10 5 0 0 1 0 1 0",
                           "k 3 0 15 5 0 0 5 3 1 0",
                           "k 4 1 15 5 0 0 6 4 1 0",
                           "k 6 0 16 5 0 0 9 6 1 0",
                           "k 7 1 16 5 0 0 10 7 1 0",
                       }));
  EXPECT_EQ(code->list_items, 3);
}

TEST_F(ListfileCollector, MacrosAndRepetitionsShiftTheOuterLine) {
  add_macro("m", 2);
  // i: the outer line drops by 1; j: it rises by 2. Inside a macro the
  // text's file is the macro's; inside a repetition the current file's.
  ASSERT_EQ(run("B0 0 O0 f1 k10 i0 m k1 d1 k2 I0 m k11 j k5 d1 k6 J k12 "), SUCCEEDED);
  EXPECT_EQ(outside(), (std::vector<std::string>{
                           "f 1",
                           "k 9 0 0 0 0 0 1 9 1 0",
                           "k 8 0 0 0 0 0 2 0 2 1",
                           "k 8 1 0 0 0 0 3 1 2 1",
                           "k 10 0 1 0 0 0 4 10 1 0",
                           "k 12 0 1 0 0 0 5 4 1 1",
                           "k 12 1 1 0 0 0 6 5 1 1",
                           "k 11 0 2 0 0 0 7 11 1 0",
                       }));
  // A macro that cannot be found counts as defined in the current file.
  std::string err;
  ASSERT_EQ(collect_only("f1 k10 i9 gone k3 I9 gone k11 ", 4, &err), SUCCEEDED);
  EXPECT_EQ(err, "");
  EXPECT_EQ(outside(), (std::vector<std::string>{
                           "f 1",
                           "k 9 0 0 0 0 0 1 9 1 0",
                           "k 8 0 0 0 0 0 2 2 1 1",
                           "k 10 0 0 0 0 0 3 10 1 0",
                       }));
}

TEST_F(ListfileCollector, MacroLevelsBeyondTheTableUseTheInnermostStoredFile) {
  add_macro("outer", 2);
  add_macro("level256", 3);
  add_macro("deeper", 4);
  std::string stream = "B0 0 O0 f1 k1 ";
  for (int level = 1; level <= 255; level++)
    stream += "i0 outer ";
  stream += "k2 i1 level256 k3 ";
  for (int level = 257; level <= 300; level++)
    stream += "i2 deeper ";
  stream += "k4 ";
  for (int level = 300; level >= 1; level--)
    stream += "I0 outer ";
  stream += "k5 ";
  ASSERT_EQ(run(stream), SUCCEEDED);
  std::vector<std::string> items = outside();
  ASSERT_EQ(items.size(), 6u);
  // Outer line: 1, lowered once per macro start.
  EXPECT_EQ(items[2], "k -255 0 0 0 0 0 2 1 2 1");
  EXPECT_EQ(items[3], "k -256 0 0 0 0 0 3 2 3 1");
  // Levels 257 to 300 are counted but not stored: level 256's file stands.
  EXPECT_EQ(items[4], "k -300 0 0 0 0 0 4 3 3 1");
  // All levels closed: the current file again, outside any macro.
  EXPECT_EQ(items[5], "k 4 0 0 0 0 0 5 4 1 0");
}

TEST_F(ListfileCollector, StructurePositionsMoveTheAddressAndTheByteCount) {
  // An instance of 6 bytes at 2: a field at 0 (2 bytes given), the field at
  // 2 skipped, a word at 4, then the end of the instance.
  ASSERT_EQ(run("B0 0 O2 f1 k1 e6 -1 k2 e0 2 d1 d2 k3 e4 2 y1 k4 e6 -2 k5 d9 k6 "), SUCCEEDED);
  EXPECT_EQ(outside(), (std::vector<std::string>{
                           "f 1",
                           "k 0 0 2 0 0 0 1 0 1 0",
                           "k 1 0 2 0 0 0 2 1 1 0",
                           "k 2 2 2 0 0 0 3 2 1 0",
                           // the skipped field's two bytes count with the word
                           "k 3 4 4 0 0 0 4 3 1 0",
                           "k 4 0 8 0 0 0 5 4 1 0",
                           "k 5 1 8 0 0 0 6 5 1 0",
                       }));
}

TEST_F(ListfileCollector, BitsNamespacesAndMarkersAreCountedOrSkipped) {
  // 3 + 8 + 5 bits are two bytes, as phase 3 counts them; the namespace,
  // label, block, symbol, breakpoint, assertion and end-of-file commands
  // take no space.
  ASSERT_EQ(run("B0 0 O0 f1 k1 +3 a5 +8 a255 +5 a1 +999 k2 t1 space Lx g0 G Ysym Z ~0 E t0 d1 k3 "), SUCCEEDED);
  EXPECT_EQ(outside(), (std::vector<std::string>{
                           "f 1",
                           "k 0 0 0 0 0 0 1 0 1 0",
                           "k 1 2 0 0 0 0 2 1 1 0",
                           "k 2 1 2 0 0 0 3 2 1 0",
                       }));
}

TEST_F(ListfileCollector, DamagedStreamsAreReported) {
  struct {
    const char *stream;
    const char *message;
  } cases[] = {
      {"f1 k3 # ", "main.s: LISTFILE_COLLECT: Unknown internal symbol \"#\".\n"},
      {"f1 k3 +8 q1 ",
       "main.s: LISTFILE_COLLECT: Unknown internal .BITS data type \"q\". Please submit a bug report!\n"},
      {"f1 k3 d",
       "main.s:3: listfile_collect(): Could not read enough elements from the internal data stream. Please "
       "submit a bug report!\n"},
      {"f1 k3 S9 ", "main.s:3: LISTFILE_COLLECT: Section 9 has gone missing! Please submit a bug report!\n"},
  };
  for (const auto &c : cases) {
    std::string err;
    EXPECT_EQ(collect_only(c.stream, 2, &err), FAILED) << c.stream;
    EXPECT_EQ(err, c.message);
  }
}

TEST_F(ListfileCollector, CountsThatDifferFromPhase3) {
  std::string err;
  // Fewer items than counted: reported, and the sequence keeps what it found.
  EXPECT_EQ(collect_only("f1 k1 ", 3, &err), SUCCEEDED);
  EXPECT_EQ(err,
            "LISTFILE_COLLECT: Global final listfile item count 2 doesn't match the anticipated count 3.\n"
            "LISTFILE_COLLECT: In this case it's not a problem, the buffer was large enough. But please submit a "
            "bug report!\n");
  EXPECT_EQ(listfile_global_items.size(), 2u);
  // More: nothing is stored beyond the counted size and the collection fails.
  EXPECT_EQ(collect_only("f1 k1 k2 ", 1, &err), FAILED);
  EXPECT_EQ(err,
            "LISTFILE_COLLECT: Global final listfile item count 3 doesn't match the anticipated count 1.\n"
            "LISTFILE_COLLECT: We ran out of buffer, cannot continue. Please submit a bug report!\n");
  EXPECT_EQ(listfile_global_items.size(), 1u);
  // A section's own count is held to the same rule.
  section_record *code = add_section("CODE");
  code->list_items = 2;
  EXPECT_EQ(collect_only("f1 S1 k1 k2 s ", 1, &err), FAILED);
  EXPECT_EQ(err,
            "LISTFILE_COLLECT: Section \"CODE\" final listfile item count 3 doesn't match the anticipated count "
            "2.\n"
            "LISTFILE_COLLECT: We ran out of buffer, cannot continue. Please submit a bug report!\n");
  EXPECT_EQ(listfile_section_items[1].size(), 2u);
}

// Phase 3 counts the outside items afresh: a count left from an earlier run
// over the stream would make the collector's sequence disagree with it.
TEST_F(ListfileCollector, Phase3CountsTheOutsideItemsAfresh) {
  data_stream.clear();
  EXPECT_EQ(stream_append_text("f1 k1 k2 "), SUCCEEDED);
  ASSERT_EQ(internal_phase_1(), SUCCEEDED);
  ASSERT_EQ(run("f1 k1 k2 "), SUCCEEDED);
  EXPECT_EQ(global_list_items, 3);
  EXPECT_EQ(outside().size(), 3u);
}

TEST_F(ListfileCollector, ALibraryStreamHasNoLeadingOrigin) {
  options.output_kind = OUTPUT_KIND_LIBRARY;
  add_section("LIB");
  ASSERT_EQ(run("f1 k1 S1 k2 d1 k3 s k4 "), SUCCEEDED);
  EXPECT_EQ(inside(1), (std::vector<std::string>{"f 1", "k 1 0 0 3 1 1 0", "k 2 1 0 4 2 1 0"}));
  EXPECT_EQ(outside(), (std::vector<std::string>{"f 1", "k 0 0 0 0 0 0 1 0 1 0", "k 3 0 1 0 0 0 5 3 1 0"}));
}

}  // namespace
