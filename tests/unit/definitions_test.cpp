/*
 * Drives the global definitions table through adding, redefining, finding, deleting and freeing,
 * and checks the export list, the reserved-name tests and duplicate_string beside it. The
 * functions share definitions_map, string_definition_count, export_list and the
 * defining_from_command_line flag, so the fixture rebuilds the map before a test and frees it
 * afterwards. A map must exist before anything is added to it. Messages are captured from standard
 * error and compared word for word. The later tests also take records out and put them back, to
 * show that lookups stay right whichever function changed the map.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "driver_capture.h"
#include "phase1.h"

namespace {

// A fresh table per test; -c so that report_error prints its (empty, as no
// file is open) trace at once instead of leaving one pending.
struct DefinitionsTable : ::testing::Test {
  // free_definitions leaves definitions_map null, so the new map has to be created after it and
  // before the first add.
  void SetUp() override {
    free_definitions();
    definitions_map = map_create();
    defining_from_command_line = 0;
    options.continue_after_errors = 1;
    error_trace_pending = 0;
  }
  // Leaves no map behind: code that runs later and adds definitions has to create its own. The two
  // flags go back to 1 and 0.
  void TearDown() override {
    free_definitions();
    defining_from_command_line = 1;
    options.continue_after_errors = 0;
  }
};

// Builds the string by length, so zero bytes inside a text survive. Needs a definition that has a
// text; records of the VALUE and STACK kinds hold a null pointer there.
std::string text_of(const definition *def) { return std::string(def->text, def->text_length); }

}  // namespace

TEST_F(DefinitionsTable, StoresEachKindWithItsContent) {
  // The length 3 is needed: built from the bare literal, the string would end at the zero byte and
  // hold only "a".
  const std::string with_nul("a\0b", 3);
  ASSERT_EQ(add_a_new_definition("V", nullptr, DEFINITION_KIND_VALUE, 0, 2.5), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("S", with_nul.data(), DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("K", nullptr, DEFINITION_KIND_STACK, 0, 17), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("L", "target", DEFINITION_KIND_LABEL, 6, 0), SUCCEEDED);

  definition *v = find_definition("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->kind, DEFINITION_KIND_VALUE);
  EXPECT_EQ(v->value, 2.5);
  EXPECT_STREQ(v->name, "V");

  definition *s = find_definition("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, DEFINITION_KIND_STRING);
  EXPECT_EQ(text_of(s), with_nul);
  // One terminator follows the counted bytes and is not part of text_length, which is 3 here.
  EXPECT_EQ(s->text[3], '\0');

  definition *k = find_definition("K");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kind, DEFINITION_KIND_STACK);
  // A STACK definition keeps its number in the same value field as a VALUE definition, so kind
  // must be looked at before value is used.
  EXPECT_EQ(k->value, 17);

  definition *l = find_definition("L");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->kind, DEFINITION_KIND_LABEL);
  EXPECT_EQ(text_of(l), "target");

  EXPECT_EQ(find_definition("v"), nullptr);  // names are case-sensitive
}

TEST_F(DefinitionsTable, TheTextIsACopy) {
  char text[] = "abc";
  ASSERT_EQ(add_a_new_definition("S", text, DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
  // Changing the caller's buffer after the add must not reach the table, so callers may reuse or
  // release theirs.
  text[0] = 'X';
  EXPECT_EQ(text_of(find_definition("S")), "abc");
}

TEST_F(DefinitionsTable, DotNamesAreAcceptedAndIgnored) {
  // Success here does not mean the name can be found afterwards: the caller gets SUCCEEDED, no
  // message is printed and the lookup still gives null.
  for (const char *name : {".", "_sizeof_."}) {
    captured_stream err(2);
    EXPECT_EQ(add_a_new_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED) << name;
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(find_definition(name), nullptr) << name;
    // Accepting twice shows nothing was stored.
    EXPECT_EQ(add_a_new_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED) << name;
  }
  // Two names added twice each make four accepted calls and no entry.
  EXPECT_EQ(definitions_map->count, 0);
}

TEST_F(DefinitionsTable, ReservedLabelsCannotBeDefined) {
  for (const char *name : {"_b", "_f", "_B", "_F"}) {
    captured_stream err(2);
    EXPECT_EQ(add_a_new_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, 1), FAILED) << name;
    EXPECT_EQ(err.text(),
              "ERROR: \"" + std::string(name) + "\" is a reserved label, it cannot be defined by the user.\n");
    EXPECT_EQ(find_definition(name), nullptr);
  }
  // Near misses are ordinary names: the check covers the whole name, so another letter, a longer
  // name, a missing underscore or a lone underscore all pass.
  for (const char *name : {"_c", "_bb", "b", "_"}) {
    captured_stream err(2);
    EXPECT_EQ(is_reserved_label(name), 0) << name;
    EXPECT_EQ(add_a_new_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED) << name;
    EXPECT_EQ(err.text(), "");
  }
}

TEST_F(DefinitionsTable, SecondDefinitionFailsWithTheWordingOfItsOrigin) {
  struct {
    int from_command_line;
    const char *message;
  } cases[] = {
      {0, "DIRECTIVE_ERROR: \"X\" was defined for the second time.\n"},
      {1, "ADD_A_NEW_DEFINITION: \"X\" was defined for the second time.\n"},
  };
  for (const auto &c : cases) {
    // Each case needs an empty table, or its first add of "X" would already be the second
    // definition.
    free_definitions();
    definitions_map = map_create();
    // The flag selects the start of the message: 0 gives the directive wording, 1 the command-line
    // wording.
    defining_from_command_line = c.from_command_line;
    ASSERT_EQ(add_a_new_definition("X", nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED);
    captured_stream err(2);
    // Kind and content differ from the first definition, so an overwrite would show in the checks
    // that follow.
    EXPECT_EQ(add_a_new_definition("X", "new", DEFINITION_KIND_STRING, 3, 0), FAILED);
    EXPECT_EQ(err.text(), c.message);
    // The first definition stays untouched.
    definition *x = find_definition("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->kind, DEFINITION_KIND_VALUE);
    EXPECT_EQ(x->value, 1);
  }
}

TEST_F(DefinitionsTable, RedefineReplacesContentInTheSameRecord) {
  ASSERT_EQ(add_a_new_definition("X", "old text", DEFINITION_KIND_STRING, 8, 0), SUCCEEDED);
  definition *before = find_definition("X");
  ASSERT_EQ(redefine_definition("X", nullptr, DEFINITION_KIND_VALUE, 0, 42), SUCCEEDED);
  definition *after = find_definition("X");
  // The record is updated in place, so a pointer obtained before the redefinition still refers to
  // the current content.
  EXPECT_EQ(after, before);
  EXPECT_EQ(after->kind, DEFINITION_KIND_VALUE);
  EXPECT_EQ(after->value, 42);
  // Changing from a text kind to a value drops the old text; a stale pointer here would make the
  // record look as if it had both.
  EXPECT_EQ(after->text, nullptr);
  EXPECT_EQ(definitions_map->count, 1);

  ASSERT_EQ(redefine_definition("X", "lbl", DEFINITION_KIND_LABEL, 3, 0), SUCCEEDED);
  EXPECT_EQ(find_definition("X")->kind, DEFINITION_KIND_LABEL);
  EXPECT_EQ(text_of(find_definition("X")), "lbl");
  EXPECT_EQ(definitions_map->count, 1);
}

TEST_F(DefinitionsTable, RedefineOfAnUnknownNameAddsIt) {
  ASSERT_EQ(redefine_definition("NEW", "t", DEFINITION_KIND_STRING, 1, 0), SUCCEEDED);
  ASSERT_NE(find_definition("NEW"), nullptr);
  EXPECT_EQ(text_of(find_definition("NEW")), "t");
  captured_stream err(2);
  // An unknown name is added under the same rules as a new definition, so a reserved label is
  // refused here too.
  EXPECT_EQ(redefine_definition("_f", nullptr, DEFINITION_KIND_VALUE, 0, 1), FAILED);
  EXPECT_EQ(err.text(), "ERROR: \"_f\" is a reserved label, it cannot be defined by the user.\n");
}

TEST_F(DefinitionsTable, DeleteRemovesOnceAndAllowsANewDefinition) {
  ASSERT_EQ(add_a_new_definition("X", "abc", DEFINITION_KIND_STRING, 3, 0), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("Y", nullptr, DEFINITION_KIND_VALUE, 0, 2), SUCCEEDED);
  // The result is the number of definitions removed: 1 the first time, 0 for a name that is
  // already gone or was never there.
  EXPECT_EQ(delete_definition("X"), 1);
  EXPECT_EQ(find_definition("X"), nullptr);
  EXPECT_EQ(delete_definition("X"), 0);
  EXPECT_EQ(delete_definition("never"), 0);
  ASSERT_NE(find_definition("Y"), nullptr);
  EXPECT_EQ(add_a_new_definition("X", nullptr, DEFINITION_KIND_VALUE, 0, 5), SUCCEEDED);
  EXPECT_EQ(find_definition("X")->value, 5);
}

TEST_F(DefinitionsTable, ManyDefinitionsSurviveGrowthAndAreFreed) {
  std::vector<std::string> names;
  for (int i = 0; i < 1000; i++)
    names.push_back("name" + std::to_string(i));
  for (int i = 0; i < 1000; i++)
    ASSERT_EQ(add_a_new_definition(names[i].c_str(), names[i].c_str(), DEFINITION_KIND_STRING,
                                   static_cast<int>(names[i].size()), 0),
              SUCCEEDED);
  // Deletes indices 0, 3, ... 999, which is 334 names, and leaves 666 that must still be found
  // with their own texts.
  for (int i = 0; i < 1000; i += 3)
    EXPECT_EQ(delete_definition(names[i].c_str()), 1);
  for (int i = 0; i < 1000; i++) {
    definition *def = find_definition(names[i].c_str());
    if (i % 3 == 0) {
      EXPECT_EQ(def, nullptr) << names[i];
    } else {
      ASSERT_NE(def, nullptr) << names[i];
      EXPECT_EQ(text_of(def), names[i]);
    }
  }
  free_definitions();
  EXPECT_EQ(definitions_map, nullptr);
  // "name1" was present until the table was freed (1 is no multiple of 3). The lookup must also
  // cope with the null map and answer null.
  EXPECT_EQ(find_definition("name1"), nullptr);
}

// Deleted records are used again: a new definition must come out whole
// whichever record it gets (a shorter or a much longer name than before, a
// text where there was none and the other way round).
TEST_F(DefinitionsTable, DefinitionsAfterDeletionsKeepOnlyTheirOwnContent) {
  const std::string long_name(300, 'n');
  struct entry {
    std::string name;
    int kind;
    const char *text;
    double value;
  };
  const std::vector<entry> first = {
      {"a", DEFINITION_KIND_STRING, "first text", 0},
      {long_name, DEFINITION_KIND_LABEL, "first_label", 0},
      {"NARGS", DEFINITION_KIND_VALUE, nullptr, 3},
      {"value", DEFINITION_KIND_STACK, nullptr, 12},
  };
  // Differs from the first set in name lengths and in which entries carry a text. "nargs" follows
  // the deleted "NARGS", so a lookup that ignored case would be caught below.
  const std::vector<entry> second = {
      {long_name + "x", DEFINITION_KIND_VALUE, nullptr, 7},
      {"b", DEFINITION_KIND_STACK, nullptr, 9},
      {"twenty_three_letters_xy", DEFINITION_KIND_STRING, "s", 0},
      {"nargs", DEFINITION_KIND_LABEL, "target", 0},
      {"c", DEFINITION_KIND_VALUE, nullptr, 1},
  };
  // Takes the length from the text itself and passes 0 where there is none.
  auto add = [](const entry &e) {
    const int length = e.text != nullptr ? static_cast<int>(std::string(e.text).size()) : 0;
    return add_a_new_definition(e.name.c_str(), e.text, e.kind, length, e.value);
  };
  for (const entry &e : first)
    ASSERT_EQ(add(e), SUCCEEDED) << e.name;
  for (const entry &e : first)
    ASSERT_EQ(delete_definition(e.name.c_str()), 1) << e.name;
  // Only the STRING kind is counted, not labels: the first set holds one string and one label and
  // returns to 0, the second again has one of each and gives 1.
  EXPECT_EQ(string_definition_count, 0);
  for (const entry &e : second)
    ASSERT_EQ(add(e), SUCCEEDED) << e.name;

  EXPECT_EQ(definitions_map->count, static_cast<int32_t>(second.size()));
  EXPECT_EQ(string_definition_count, 1);
  for (const entry &e : first)
    EXPECT_EQ(find_definition(e.name.c_str()), nullptr) << e.name;
  for (const entry &e : second) {
    const definition *def = find_definition(e.name.c_str());
    ASSERT_NE(def, nullptr) << e.name;
    EXPECT_EQ(std::string(def->name), e.name);
    EXPECT_EQ(def->kind, e.kind) << e.name;
    // Whatever an earlier owner of the record left must be gone: no old number such as 3 or 12
    // beside a text, and no old text or length beside a number.
    if (e.text != nullptr) {
      EXPECT_EQ(text_of(def), e.text) << e.name;
      EXPECT_EQ(def->value, 0) << e.name;
    } else {
      EXPECT_EQ(def->text, nullptr) << e.name;
      EXPECT_EQ(def->text_length, 0) << e.name;
      EXPECT_EQ(def->value, e.value) << e.name;
    }
  }
}

// Compares whole names, so one letter more or less is enough to pass, and the empty name is not
// reserved. "_b" gives 0 because is_reserved_label covers it. add_a_new_definition does not refuse
// these names: other tests here add "NARGS" with success, so a caller that wants them refused has
// to ask first.
TEST(ReservedDefinitionNames, MatchIgnoringCase) {
  struct {
    const char *name;
    int reserved;
  } cases[] = {
      {"ZEB_TIME", 1}, {"zeb_time", 1},      {"ZEB_VERSION", 1}, {"Zeb_Filename", 1}, {"NARGS", 1},
      {"nargs", 1},    {"cAdDr", 1},         {"ZEB_TIMES", 0},   {"ZEB_TIM", 0},      {"NARG", 0},
      {"", 0},         {"ZEB_FILENAME_", 0}, {"_b", 0},
  };
  for (const auto &c : cases)
    EXPECT_EQ(is_reserved_definition_name(c.name), c.reserved) << c.name;
}

TEST_F(DefinitionsTable, ExportListKeepsFirstOrderAndWarnsOnRepeat) {
  EXPECT_EQ(add_to_export_list("B"), SUCCEEDED);
  EXPECT_EQ(add_to_export_list("A"), SUCCEEDED);
  {
    captured_stream err(2);
    // A repeat is a warning and not a failure; the list is unchanged and "B" keeps its first
    // place.
    EXPECT_EQ(add_to_export_list("B"), SUCCEEDED);
    EXPECT_EQ(err.text(), "WARNING: \"B\" was .EXPORTed for the second time.\n");
  }
  EXPECT_EQ(add_to_export_list("C"), SUCCEEDED);
  EXPECT_EQ(export_list, (std::vector<std::string>{"B", "A", "C"}));
  // Freeing the definitions empties the export list as well.
  free_definitions();
  EXPECT_TRUE(export_list.empty());
  // After freeing, a name counts as new again.
  captured_stream err(2);
  EXPECT_EQ(add_to_export_list("B"), SUCCEEDED);
  EXPECT_EQ(err.text(), "");
  EXPECT_EQ(export_list, (std::vector<std::string>{"B"}));
}

TEST(DuplicateString, CopiesExactlyTheGivenBytesAndTerminates) {
  const char source[] = "ab\0cdef";
  // Copies 'a', 'b', the zero byte and 'c', then adds a terminator, five bytes in all. The caller
  // owns the copy and releases it with free.
  char *copy = duplicate_string(source, 4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy, 5), std::string("ab\0c\0", 5));
  free(copy);
  // Length 0 still yields an allocated, terminated string and not null, so the result can be read
  // and freed like the others.
  char *empty = duplicate_string("", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  free(empty);
  // A missing text is an empty one, whatever length the caller claims.
  char *none = duplicate_string(nullptr, 5);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none[0], '\0');
  free(none);
}

// find_definition answers "absent" for a name that shares its first
// characters with no defined name without asking the map; what the map holds
// must be found whichever way it got there.
TEST_F(DefinitionsTable, EveryNameInTheMapIsFoundHoweverItGotThere) {
  // Includes the empty name, names that are the beginning of others, and pairs that differ only in
  // case.
  const char *names[] = {"", "m", "m0", "m0_", "m0_f0", "m0_f1", "M0_BASE", "NARGS", "nargs", "value", "reg"};
  for (const char *name : names)
    ASSERT_EQ(add_a_new_definition(name, nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED) << name;
  for (const char *name : names)
    EXPECT_NE(find_definition(name), nullptr) << name;
  // Sharing a beginning is not enough: "m0_f" begins "m0_f0" and "regs" extends "reg", yet neither
  // is defined.
  for (const char *absent : {"m1", "m0_f", "M1_BASE", "NARG", "x", "regs"})
    EXPECT_EQ(find_definition(absent), nullptr) << absent;

  // Taken out and put back, as a macro call shadows a definition.
  definition *taken = find_definition("m0_f0");
  // Only unlinks the record: it stays allocated, and the pointer held in taken is put back below.
  ASSERT_EQ(tracked_erase("m0_f0"), 0);
  EXPECT_EQ(find_definition("m0_f0"), nullptr);
  // Names with the same beginning must stay visible when one of them leaves.
  EXPECT_NE(find_definition("m0_f1"), nullptr);
  ASSERT_EQ(tracked_insert(taken), 0);
  EXPECT_EQ(find_definition("m0_f0"), taken);

  // Taken out by its hash and bound anew, as a macro argument is.
  const uint32_t reg_hash = map_hash("reg");
  // Hands the record to the caller, still whole. The hash must belong to the same name; it is
  // computed once and used for the take-out and the new binding.
  definition *reg = take_out_definition("reg", reg_hash);
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(std::string(reg->name), "reg");
  EXPECT_EQ(take_out_definition("reg", reg_hash), nullptr);
  EXPECT_EQ(take_out_definition("regs", map_hash("regs")), nullptr);
  EXPECT_EQ(find_definition("reg"), nullptr);
  // Requires that the name is not in the map, which the take-out above ensures.
  ASSERT_EQ(add_absent_definition("reg", reg_hash, "R1", DEFINITION_KIND_STRING, 2, 0), SUCCEEDED);
  ASSERT_NE(find_definition("reg"), nullptr);
  EXPECT_EQ(text_of(find_definition("reg")), "R1");
  // The temporary binding has to go before the original record returns under the same name.
  ASSERT_EQ(delete_definition("reg"), 1);
  ASSERT_EQ(tracked_insert(reg), 0);
  EXPECT_EQ(find_definition("reg"), reg);

  // Put in past the table's functions, then deleted through them.
  definition direct{};
  char direct_name[] = "q_direct";
  direct.name = direct_name;
  ASSERT_EQ(map_insert(definitions_map, direct_name, &direct), 0);
  EXPECT_EQ(find_definition("q_direct"), &direct);
  ASSERT_EQ(map_erase(definitions_map, direct_name), 0);
  // All eleven names are present again, including the two records that were taken out and put
  // back.
  for (const char *name : names)
    EXPECT_EQ(delete_definition(name), 1) << name;
  EXPECT_EQ(definitions_map->count, 0);

  // Emptied, the map is counted afresh.
  ASSERT_EQ(add_a_new_definition("m0_f0", nullptr, DEFINITION_KIND_VALUE, 0, 2), SUCCEEDED);
  EXPECT_EQ(find_definition("m0_f0")->value, 2);
  EXPECT_EQ(find_definition("m0_f1"), nullptr);
}
