/*
 * Drives the registry of calculation stacks through its global state: stacks are created,
 * registered under ids counted from 0, looked up, deleted and renumbered, and the texts of their
 * items are interned. The registry, the list of active files, the section flag and the definitions
 * map are shared globals, so the fixture empties the registry around each test, and a test that
 * swaps in its own section or map puts the old pointer back. The later tests cover the backups of
 * converted items, which a restore writes back in place, and the lifetime of interned texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "directives.h"
#include "expressions.h"
#include "hashmap.h"
#include "phase1.h"
#include "source.h"

namespace {

class StackRegistry : public ::testing::Test {
 protected:
  // Starting empty makes ids restart at 0, which the tests rely on when they look up literal ids.
  void SetUp() override { free_stacks(); }
  void TearDown() override {
    // Restoring writes back into the remembered items themselves, so it has to come before the
    // stacks holding them are freed.
    restore_converted_stack_items();
    free_stacks();
    active_files.clear();
  }

  // A registered stack whose items are the given stack references.
  static int32_t register_referencing(std::initializer_list<int32_t> ids, bool template_body) {
    // The id is known only after registration, so the items and the template mark are filled in
    // first and the id is read last.
    stack *s = stack_new(static_cast<int>(ids.size()));
    int k = 0;
    for (int32_t id : ids) {
      s->stack_items[k].type = ITEM_KIND_STACK;
      s->stack_items[k++].value = id;
    }
    s->in_function_body = template_body ? 1 : 0;
    // An ASSERT would not compile here, because gtest's fatal assertions return without a value
    // and this helper returns an id.
    EXPECT_EQ(stack_register(s), SUCCEEDED);
    return s->id;
  }
};

TEST_F(StackRegistry, GrowsByWholeBlocksAndKeepsCountingIds) {
  // Ids 0 to 4095 fill the first block exactly, so the capacity must still be 4096 afterwards; the
  // 4097th stack, id 4096, is the one that forces growth to 8192.
  for (int i = 0; i < 4096; i++)
    ASSERT_EQ(stack_create_value_stack(i), SUCCEEDED);
  EXPECT_EQ(s_stack_calculations_max, 4096);
  EXPECT_EQ(last_stack_id, 4095);

  ASSERT_EQ(stack_create_value_stack(4096), SUCCEEDED);
  EXPECT_EQ(s_stack_calculations_max, 8192);
  EXPECT_EQ(last_stack_id, 4096);
  EXPECT_EQ(s_stack_calculations_count, 4097);
  // Early stacks survive the move of the pointer array.
  EXPECT_EQ(stack_get(17, 1)->stack_items[0].value, 17);
  EXPECT_EQ(stack_get(4096, 1)->stack_items[0].value, 4096);
}

TEST_F(StackRegistry, OneItemConstructorsTakeTheCurrentPosition) {
  active_files.push_back({3, 41, ""});
  ASSERT_EQ(stack_create_value_stack(2.5), SUCCEEDED);
  int32_t value_id = last_stack_id;
  ASSERT_EQ(stack_create_label_stack("target"), SUCCEEDED);
  int32_t label_id = last_stack_id;
  ASSERT_EQ(stack_create_stack_stack(value_id), SUCCEEDED);
  int32_t reference_id = last_stack_id;

  struct expected {
    int32_t id;
    int32_t type;
    // An item keeps plain numbers and stack ids in the same value field, hence 2.5 and a converted
    // id side by side.
    double value;
    const char *name;
  } cases[] = {
      {value_id, ITEM_KIND_VALUE, 2.5, ""},
      {label_id, ITEM_KIND_LABEL, 0, "target"},
      {reference_id, ITEM_KIND_STACK, static_cast<double>(value_id), ""},
  };
  for (const expected &c : cases) {
    stack *s = stack_get(c.id, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->item_count, 1);
    EXPECT_EQ(s->stack_items[0].type, c.type) << c.id;
    EXPECT_EQ(s->stack_items[0].sign, 0);
    EXPECT_EQ(s->stack_items[0].value, c.value) << c.id;
    // Items without a name must hold an empty string, not null: EXPECT_STREQ treats the two as
    // different.
    EXPECT_STREQ(s->stack_items[0].string, c.name);
    EXPECT_EQ(s->file_id, 3);
    EXPECT_EQ(s->line_number, 41);
    EXPECT_EQ(s->position, 0);
    EXPECT_EQ(s->inside_section, 0);
    EXPECT_EQ(s->section_id, 0);
  }
}

TEST_F(StackRegistry, RegistrationRecordsTheOpenSection) {
  section_record open_section;
  open_section.id = 7;
  section_record *saved_last = sections_last;
  // The global now points at a local variable, so the saved pointer must be back before this test
  // returns.
  sections_last = &open_section;
  section_open = 1;
  ASSERT_EQ(stack_create_value_stack(1), SUCCEEDED);
  int32_t inside = last_stack_id;
  // sections_last still points at section 7 here, so a section_id of 0 for the next stack shows
  // that the flag decides, not the pointer.
  section_open = 0;
  ASSERT_EQ(stack_create_value_stack(2), SUCCEEDED);
  int32_t outside = last_stack_id;
  sections_last = saved_last;

  EXPECT_EQ(stack_get(inside, 1)->inside_section, 1);
  EXPECT_EQ(stack_get(inside, 1)->section_id, 7);
  EXPECT_EQ(stack_get(outside, 1)->inside_section, 0);
  EXPECT_EQ(stack_get(outside, 1)->section_id, 0);
}

TEST_F(StackRegistry, LookupReportsBadIdsOnlyWhenAsked) {
  ASSERT_EQ(stack_create_value_stack(1), SUCCEEDED);
  ASSERT_EQ(stack_create_value_stack(2), SUCCEEDED);
  // Deleting empties slot 1 but leaves the count at 2. Id 1 is therefore in range yet missing,
  // while id 2 is out of bounds, and the two get different messages.
  stack_delete(stack_get(1, 1));

  struct lookup {
    int32_t id;
    int report;
    bool found;
    const char *message;
  } cases[] = {
      {0, 1, true, ""},
      {1, 1, false, "INPUT_NUMBER: Stack calculation 1 has gone missing! Please submit a bug report!\n"},
      {1, 0, false, ""},
      {2, 1, false, "INPUT_NUMBER: Stack calculation 2 is out of bounds [0, 2]! Please submit a bug report!\n"},
      {-1, 1, false, "INPUT_NUMBER: Stack calculation -1 is out of bounds [0, 2]! Please submit a bug report!\n"},
      {2, 0, false, ""},
  };
  for (const lookup &c : cases) {
    testing::internal::CaptureStderr();
    stack *s = stack_get(c.id, c.report);
    // With report set to 0 the expected text is empty, so a silent lookup that prints anything
    // fails too.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.id << " " << c.report;
    EXPECT_EQ(s != nullptr, c.found) << c.id;
  }
}

TEST_F(StackRegistry, DeletingNothingWarns) {
  testing::internal::CaptureStderr();
  stack_delete(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "WARNING: Deleting a non-existing computation stack! Please submit a bug report!\n");
}

TEST_F(StackRegistry, SixtyFourConversionsBetweenRestoresAndNoMore) {
  // One item more than the 64 backups that fit. This stack is never registered, so the test
  // deletes it itself.
  stack *s = stack_new(65);
  for (int i = 0; i < 65; i++) {
    s->stack_items[i].type = ITEM_KIND_LABEL;
    set_item_string(&s->stack_items[i], ("label" + std::to_string(i)).c_str());
    s->stack_items[i].delta_mark = 1;
  }
  // The second round succeeds only if the restore gave back all 64 places.
  for (int round = 0; round < 2; round++) {
    for (int i = 0; i < 64; i++) {
      // The backup must be taken before the item is overwritten, as it records the state to return
      // to.
      ASSERT_EQ(_remember_converted_stack_item(&s->stack_items[i]), SUCCEEDED) << i;
      s->stack_items[i].type = ITEM_KIND_VALUE;
      s->stack_items[i].value = i;
      s->stack_items[i].delta_mark = 0;
      s->stack_items[i].string = "";
    }
    if (round == 0) {
      testing::internal::CaptureStderr();
      // The refused 65th backup must not disturb the 64 already held, which the loop after the
      // restore confirms.
      EXPECT_EQ(_remember_converted_stack_item(&s->stack_items[64]), FAILED);
      EXPECT_EQ(testing::internal::GetCapturedStderr(),
                "_REMEMBER_CONVERTED_STACK_ITEM: Out of space! Please submit a bug report!\n");
    }
    restore_converted_stack_items();
    for (int i = 0; i < 64; i++) {
      EXPECT_EQ(s->stack_items[i].type, ITEM_KIND_LABEL) << i;
      EXPECT_EQ(s->stack_items[i].delta_mark, 1) << i;
      EXPECT_EQ(std::string(s->stack_items[i].string), "label" + std::to_string(i));
    }
  }
  stack_delete(s);
}

TEST_F(StackRegistry, BackupsAreSkippedWhileSwitchedOff) {
  stack *s = stack_new(1);
  s->stack_items[0].type = ITEM_KIND_LABEL;
  // A hundred calls exceed the 64 places, so they can all succeed only if nothing is stored while
  // the switch is off.
  allow_converted_item_backups = 0;
  for (int i = 0; i < 100; i++)
    EXPECT_EQ(_remember_converted_stack_item(&s->stack_items[0]), SUCCEEDED);
  // Switched on again before the restore, so that a backup wrongly kept would turn the item back
  // into a label and be noticed.
  allow_converted_item_backups = 1;
  s->stack_items[0].type = ITEM_KIND_VALUE;
  restore_converted_stack_items();
  EXPECT_EQ(s->stack_items[0].type, ITEM_KIND_VALUE);
  stack_delete(s);
}

TEST_F(StackRegistry, ReorderGivesDenseIdsTemplatesLastAndRewritesReferences) {
  int32_t body = register_referencing({}, true);              // 0: a .FUNCTION body
  int32_t gone = register_referencing({}, false);             // 1: deleted below
  int32_t plain = register_referencing({}, false);            // 2
  // Refers to a template that will move behind it, so its reference must be rewritten to a higher
  // id, 0 to 3, while the other drops from 2 to 0.
  int32_t user = register_referencing({body, plain}, false);  // 3
  int32_t body2 = register_referencing({plain}, true);        // 4
  int32_t last = register_referencing({user, body2}, false);  // 5
  stack_delete(stack_get(gone, 1));

  // A private map limits the renumbering of definitions to the two made here.
  hash_map *saved_map = definitions_map;
  definitions_map = map_create();
  char stack_name[] = "pending", value_name[] = "plain_value";
  definition stack_def, value_def;
  stack_def.name = stack_name;
  stack_def.kind = DEFINITION_KIND_STACK;
  stack_def.value = user;
  value_def.name = value_name;
  value_def.kind = DEFINITION_KIND_VALUE;
  // Holds the same number, 3, as the stack definition: after the reorder one must read 1 and the
  // other still 3.
  value_def.value = user;
  map_insert(definitions_map, stack_name, &stack_def);
  map_insert(definitions_map, value_name, &value_def);

  // Collected before the reorder, since afterwards an old id finds a different stack. Index 1
  // stays null for the deleted one.
  stack *by_old_id[] = {stack_get(body, 1),  nullptr,           stack_get(plain, 1), stack_get(user, 1),
                        stack_get(body2, 1), stack_get(last, 1)};
  ASSERT_EQ(stacks_reorder(), SUCCEEDED);
  map_destroy(definitions_map);
  definitions_map = saved_map;

  // Written stacks 0..2 in their old order, then the templates.
  struct expected_id {
    int32_t old_id;
    int32_t new_id;
  } renumbered[] = {{plain, 0}, {user, 1}, {last, 2}, {body, 3}, {body2, 4}};
  for (const expected_id &c : renumbered) {
    EXPECT_EQ(by_old_id[c.old_id]->id, c.new_id) << c.old_id;
    // Compares pointers: the same stack objects must sit in the new slots, not copies.
    EXPECT_EQ(stack_get(c.new_id, 0), by_old_id[c.old_id]) << c.old_id;
  }
  EXPECT_EQ(stack_get(5, 0), nullptr);
  // Five stacks remain in slots 0 to 4, yet the count is not lowered, so slot 5 is in range and
  // empty.
  EXPECT_EQ(s_stack_calculations_count, 6);

  EXPECT_EQ(stack_get(1, 1)->stack_items[0].value, 3);  // body
  EXPECT_EQ(stack_get(1, 1)->stack_items[1].value, 0);  // plain
  EXPECT_EQ(stack_get(4, 1)->stack_items[0].value, 0);  // plain
  EXPECT_EQ(stack_get(2, 1)->stack_items[0].value, 1);  // user
  EXPECT_EQ(stack_get(2, 1)->stack_items[1].value, 4);  // body2
  EXPECT_EQ(stack_def.value, 1);
  EXPECT_EQ(value_def.value, user);  // only stack definitions name stacks
}

}  // namespace

// Item texts are interned: equal texts share one copy, texts that differ only
// in length or case stay apart, and earlier copies stay valid while the pool
// grows far past its first table and chunk.
TEST_F(StackRegistry, ItemTextsAreInternedAndStayValid) {
  const char *a = intern_item_string("label", 5);
  // The length argument ends the text, not the NUL: five characters of "labels" are "label", so
  // the same copy comes back.
  EXPECT_EQ(intern_item_string("labels", 5), a);
  EXPECT_NE(intern_item_string("label", 4), a);
  EXPECT_NE(intern_item_string("LABEL", 5), a);
  EXPECT_STREQ(intern_item_string("", 0), "");
  std::vector<const char *> copies;
  for (int i = 0; i < 20000; i++) {
    std::string name = "name" + std::to_string(i);
    copies.push_back(intern_item_string(name.c_str(), name.size()));
  }
  std::string long_name(MAX_NAME_LENGTH, 'x');
  const char *longest = intern_item_string(long_name.c_str(), long_name.size());
  EXPECT_EQ(std::strlen(longest), static_cast<size_t>(MAX_NAME_LENGTH));
  for (int i = 0; i < 20000; i++) {
    EXPECT_STREQ(copies[i], ("name" + std::to_string(i)).c_str());
    // Looking up a text through its own pooled copy must return that very pointer and not store it
    // again.
    EXPECT_EQ(intern_item_string(copies[i], std::strlen(copies[i])), copies[i]);
  }
  EXPECT_STREQ(a, "label");
}

// Once the search table is released (after phase 1) every text keeps its
// copy and a text stored later gets a copy of its own, equal or not.
TEST_F(StackRegistry, ItemTextsStayAfterTheSearchTableGoes) {
  // Keeps separate copies of the texts, so the pooled ones can be checked against something the
  // pool does not own.
  std::vector<std::string> names;
  std::vector<const char *> before;
  for (int i = 0; i < 3000; i++) {
    names.push_back("text" + std::to_string(i));
    before.push_back(intern_item_string(names.back().c_str(), names.back().size()));
  }
  release_item_string_table();
  for (size_t i = 0; i < names.size(); i++) {
    const char *after = intern_item_string(names[i].c_str(), names[i].size());
    EXPECT_STREQ(after, names[i].c_str());
    // Without the table an equal text can't be found, so a new address is expected while the old
    // copy stays readable.
    EXPECT_NE(after, before[i]);
    EXPECT_STREQ(before[i], names[i].c_str());
  }
  EXPECT_STREQ(intern_item_string("", 0), "");
  // The exit clean-up frees the texts and puts the search back.
  free_item_strings();
  // The pointers gathered above are no longer valid after the clean-up, so only fresh texts are
  // used to show that equal ones share a copy again.
  const char *a = intern_item_string("again", 5);
  EXPECT_EQ(intern_item_string("again", 5), a);
}
