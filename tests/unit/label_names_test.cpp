// Label names of phase 1: the label stack with its child levels, full names
// of child references, namespaces in front of names, and generated labels.
#include <cstring>
#include <string>

#include "backend.h"
#include "directives.h"
#include "driver_capture.h"
#include "lexer_fixture.h"

namespace {

// The label stack, the namespace switches and the data stream are globals, so the fixture resets
// them before and after each test. Tests set the file namespace through active_files.back(), an
// entry that the base SetUp creates with an empty name.
class LabelNamesTest : public LexerTest {
 protected:
  void SetUp() override {
    LexerTest::SetUp();
    clear_label_stack();
    include_isolation_level = 0;
    force_namespace = 0;
    namespacing_suppressed = 0;
    data_stream.clear();
  }
  void TearDown() override {
    clear_label_stack();
    include_isolation_level = 0;
    force_namespace = 0;
    namespacing_suppressed = 0;
    data_stream.clear();
    // Runs last: the base clears active_files and frees the definitions that the tests added.
    LexerTest::TearDown();
  }

  // add_label_to_label_stack with what it printed.
  static int add(const std::string &name, std::string *errors = nullptr) {
    // Both output streams are captured and joined, so a test can look for a message without
    // depending on which one carries it.
    captured_stream err(2);
    captured_stream out(1);
    int rc = add_label_to_label_stack(name.c_str());
    std::string printed = err.text() + out.text();
    if (errors != nullptr)
      *errors = printed;
    return rc;
  }

  static std::string full(const char *name) {
    char result[MAX_NAME_LENGTH + 1];
    if (get_full_label(name, result) == FAILED)
      return "<failed>";
    return result;
  }

  // Works on a copy because the prefix is inserted in place. strcpy checks no length, so name must
  // fit in MAX_NAME_LENGTH characters.
  static std::string with_namespace(const char *name, int use_file_namespace = 1) {
    char buffer[MAX_NAME_LENGTH + 1];
    std::strcpy(buffer, name);
    if (add_namespace_to_a_label(buffer, sizeof(buffer), use_file_namespace) == FAILED)
      return "<failed>";
    return buffer;
  }
};

TEST_F(LabelNamesTest, ChildLabelsFillTheirLevels) {
  ASSERT_EQ(add("main"), SUCCEEDED);
  ASSERT_EQ(add("@loop"), SUCCEEDED);
  // The number of leading @ signs selects the entry, and the stored text keeps just one of them:
  // "@@inner" goes to entry 2 as "@inner".
  ASSERT_EQ(add("@@inner"), SUCCEEDED);
  EXPECT_STREQ(label_stack[0], "main");
  EXPECT_STREQ(label_stack[1], "@loop");
  EXPECT_STREQ(label_stack[2], "@inner");
  EXPECT_EQ(label_level, 2);
  EXPECT_STREQ(latest_label, "@@inner");
  EXPECT_STREQ(latest_label_name, "main");
  // A level 2 reference joins entries 0 and 1 with its own name, so the "@inner" held in entry 2
  // plays no part. One level deeper, "@@@deep" does include it.
  EXPECT_EQ(full("@@grand"), "main@loop@grand");
  EXPECT_EQ(full("@@@deep"), "main@loop@inner@deep");
  EXPECT_EQ(full("@x"), "main@x");
  EXPECT_EQ(full("plain"), "plain");

  // A new top-level label empties the deeper entries.
  ASSERT_EQ(add("other"), SUCCEEDED);
  EXPECT_STREQ(label_stack[0], "other");
  EXPECT_STREQ(label_stack[1], "");
  EXPECT_STREQ(label_stack[2], "");
  EXPECT_EQ(label_level, 0);
  // Entry 1 is empty by now and adds nothing between "other" and "@x".
  EXPECT_EQ(full("@@x"), "other@x");
}

TEST_F(LabelNamesTest, AnonymousLabelsLeaveTheStackAlone) {
  ASSERT_EQ(add("main"), SUCCEEDED);
  ASSERT_EQ(add("@kid"), SUCCEEDED);
  // Plain-looking names such as "x" and "aaa" are in the list too: they are accepted, yet change
  // neither the entries nor the level.
  for (const char *name : {"__", "_b", "_f", "_B", "_F", "-", "--", "+", "+++", "x", "aaa"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(add(name), SUCCEEDED);
    EXPECT_STREQ(label_stack[0], "main");
    EXPECT_STREQ(label_stack[1], "@kid");
    EXPECT_EQ(label_level, 1);
  }
  // __label__ reads entry 0, not the latest child label.
  char name[MAX_NAME_LENGTH + 1] = "__LABEL__";
  // The placeholder is matched in upper case here and overwritten in place.
  replace_label_placeholder(name);
  EXPECT_STREQ(name, "main");
}

TEST_F(LabelNamesTest, RefusedLabels) {
  ASSERT_EQ(add_a_new_definition("VALUE", nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED);
  std::string errors;
  EXPECT_EQ(add("VALUE", &errors), FAILED);
  EXPECT_NE(errors.find("A definition called \"VALUE\" exists already, cannot add a label with the same name.\n"),
            std::string::npos);

  // Level 255 is the deepest entry, and it can be filled although the levels above it are empty.
  // One more @ is refused.
  EXPECT_EQ(add(std::string(255, '@') + "ok", &errors), SUCCEEDED);
  EXPECT_STREQ(label_stack[255], "@ok");
  EXPECT_EQ(add(std::string(256, '@') + "deep", &errors), FAILED);
  EXPECT_NE(errors.find("ADD_LABEL_TO_LABEL_STACK: Out of label stack depth. Can handle only 255 child labels...\n"),
            std::string::npos);
}

TEST_F(LabelNamesTest, FullNamesMustStayBelowTheLimit) {
  // Entry 0 gets 1 + 1499 = 1500 characters and entry 1 gets 541. "@@abcd" adds "@abcd", 5 more,
  // for 2046; "@@abcde" adds 6 and reaches the refused 2047.
  ASSERT_EQ(add("a" + std::string(1499, 'p')), SUCCEEDED);
  ASSERT_EQ(add("@" + std::string(540, 'c')), SUCCEEDED);
  captured_stream err(2);
  captured_stream out(1);
  char result[MAX_NAME_LENGTH + 1];
  EXPECT_EQ(get_full_label("@@abcd", result), SUCCEEDED);  // 2046 characters
  EXPECT_EQ(std::strlen(result), 2046u);
  EXPECT_EQ(get_full_label("@@abcde", result), FAILED);  // 2047
  std::string printed = err.text() + out.text();
  EXPECT_NE(printed.find("GET_FULL_LABEL: Constructed label size will be >= MAX_NAME_LENGTH."), std::string::npos)
      << printed;
}

TEST_F(LabelNamesTest, FileNamespacesOfIsolatedFiles) {
  active_files.back().name_space = "ns";
  // Registration decides whether the text before a dot counts as a namespace: "other.y" stays as
  // it is, while "unknown.z" gets the prefix.
  ASSERT_EQ(remember_known_namespace("ns"), SUCCEEDED);
  ASSERT_EQ(remember_known_namespace("other"), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("global", nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("both", nullptr, DEFINITION_KIND_VALUE, 0, 1), SUCCEEDED);
  ASSERT_EQ(add_a_new_definition("ns.both", nullptr, DEFINITION_KIND_VALUE, 0, 2), SUCCEEDED);

  // A file namespace alone is not enough; the isolation level has to be above 0 as well.
  EXPECT_EQ(labels_get_namespace(), 0);
  include_isolation_level = 1;
  EXPECT_EQ(labels_get_namespace(), 1);
  const struct {
    const char *name;
    const char *result;
  } cases[] = {
      {"x", "ns.x"},
      {"global", "global"},  // a global definition stays visible
      {"both", "ns.both"},   // unless the namespace has its own
      {"ns.x", "ns.x"},      // a known namespace is there already
      {"other.y", "other.y"},
      {"a.length", "ns.a.length"},  // no namespace before ".length"
      {"unknown.z", "ns.unknown.z"},
      {"_sizeof_x", "_sizeof_ns.x"},
      {"_sizeof_ns.x", "_sizeof_ns.x"},
      {"_out", "_out"},
      {"__Label__", "__Label__"},  // the latest label stands in later
      {"@child", "@child"},
      {"-", "-"},
      {"+", "+"},
      {"\\1", "\\1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(with_namespace(c.name), c.result);
  }
  // A name written with the namespace it would get keeps it, known or not.
  active_files.back().name_space = "fresh";
  EXPECT_EQ(with_namespace("fresh.x"), "fresh.x");
  // The match includes the dot, so merely starting with the same letters does not count.
  EXPECT_EQ(with_namespace("freshx"), "fresh.freshx");
  active_files.back().name_space = "ns";
  // Only with the file namespace asked for, and never while suppressed.
  EXPECT_EQ(with_namespace("x", 0), "x");
  // Suppression wins although the isolation level is still 1.
  namespacing_suppressed = 1;
  EXPECT_EQ(labels_get_namespace(), 0);
  EXPECT_EQ(with_namespace("x"), "x");
  namespacing_suppressed = 0;
  // force_namespace skips the definition check.
  force_namespace = 1;
  // With the isolation level back at 0, force_namespace alone has to switch namespaces on.
  // "global", left bare in the table above, now gets the prefix despite its definition.
  include_isolation_level = 0;
  EXPECT_EQ(labels_get_namespace(), 1);
  EXPECT_EQ(with_namespace("global"), "ns.global");
  // A file without a namespace adds none.
  active_files.back().name_space.clear();
  // force_namespace is still 1 here, and even so no lone dot is put in front.
  EXPECT_EQ(with_namespace("x"), "x");
}

TEST_F(LabelNamesTest, NamespacedNamesMustFit) {
  active_files.back().name_space = "ns";
  include_isolation_level = 1;
  std::string name(2043, 'n');  // "ns." makes 2046
  EXPECT_EQ(with_namespace(name.c_str()), "ns." + name);
  captured_stream err(2);
  captured_stream out(1);
  // One more character makes 2047, which is refused.
  EXPECT_EQ(with_namespace((name + "n").c_str()), "<failed>");
  EXPECT_NE((err.text() + out.text()).find("The label with the namespace is too long (max 2047 characters allowed)."),
            std::string::npos);

  char buffer[16] = "name";
  EXPECT_EQ(add_namespace_prefix(buffer, sizeof(buffer), ".MACRO", "space"), SUCCEEDED);
  EXPECT_STREQ(buffer, "space.name");
  // The buffer now holds "space.name", 10 characters. Another "space." would make 16, and with the
  // terminating zero that needs 17 bytes of the 16 available.
  EXPECT_EQ(add_namespace_prefix(buffer, sizeof(buffer), ".MACRO", "space"), FAILED);
  EXPECT_EQ(add_file_namespace_prefix(buffer, sizeof(buffer), ".FUNCTION"), SUCCEEDED);
}

TEST_F(LabelNamesTest, GeneratedLabels) {
  EXPECT_EQ(write_named_label("SECTIONSTART_", "my section"), SUCCEEDED);
  // The label is written as L, the prefix, the name and a closing space. The space inside the
  // section name becomes an underscore, since a space ends the name in the stream.
  EXPECT_EQ(stream_text(), "LSECTIONSTART_my_section ");
  data_stream.clear();
  // The stream readers take at most 2047 characters of a name.
  EXPECT_EQ(write_named_label("SECTIONEND_", std::string(2047 - 11, 's').c_str()), SUCCEEDED);
  data_stream.clear();
  captured_stream err(2);
  captured_stream out(1);
  EXPECT_EQ(write_named_label("SECTIONEND_", std::string(2048 - 11, 's').c_str()), FAILED);
  // A refused label leaves nothing behind, not even its L, so the stream holds no half-written
  // command.
  EXPECT_EQ(stream_text(), "");
  EXPECT_NE((err.text() + out.text()).find("is too long. Max label length is 2047 bytes.\n"), std::string::npos);
}

}  // namespace
