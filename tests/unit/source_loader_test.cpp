/*
 * Checks how source files are joined into one global text and how the position in them is
 * recovered while that text is read. include_file cleans a file and splices it in at source_cursor
 * between a .CHANGEFILE marker and an .E marker. The marker handlers later turn those into the
 * open files, line numbers, namespaces and call stack. Tests either compare the joined text with a
 * string built by hand or walk it with a small reader in the fixture. The text, the cursor, the
 * file tables and the options are globals, so they are cleared around a test, and loops over cases
 * free the tables again. The main file has to be included before the others, as the first piece
 * gets a different tail.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backend.h"
#include "driver.h"
#include "hashmap.h"
#include "phase1.h"
#include "source.h"

namespace {

// Ends the main file, where an included file has just "\n.E ". The 1024 line breaks lie behind the
// last marker, so the reader stops before it gets to them.
const std::string MAIN_TAIL = "\n.E " + std::string(1024, '\n');

std::string changefile(int id, const std::string &name_space, int level) {
  if (name_space.empty())
    return "\n.CHANGEFILE " + std::to_string(id) + " NONAMESPACE " + std::to_string(level) + "\n";
  return "\n.CHANGEFILE " + std::to_string(id) + " NAMESPACE " + name_space + " " + std::to_string(level) + "\n";
}

// Takes its length from source_size and not from the terminating zero, so a wrong size shows up in
// the comparison. The result is a copy and stays valid when a later include changes the buffer.
std::string whole_text() { return std::string(source_text, static_cast<size_t>(source_size)); }

// "word file:line", then "<- name:line" for each call stack entry, newest first.
std::string describe(const std::string &word) {
  // Needs an open file, so a word can be described only between the main file's .CHANGEFILE and
  // its .E. Call stack paths are cut to the file name, which keeps the temporary directory out of
  // the expected strings.
  const active_file &current = active_files.back();
  std::string text = word + " " + std::to_string(current.file_id) + ":" + std::to_string(current.line);
  for (auto entry = call_stack.rbegin(); entry != call_stack.rend(); ++entry)
    text += " <- " + std::filesystem::path(entry->file_name).filename().string() + ":" + std::to_string(entry->line);
  return text;
}

// Failures come back as bracketed text, so a missing or wrongly typed definition shows up in the
// comparison instead of crashing. The value is read by its length, without relying on a
// terminating zero.
std::string definition_text(const char *name) {
  const definition *def = find_definition(name);
  if (def == nullptr)
    return "(none)";
  if (def->kind != DEFINITION_KIND_STRING)
    return "(not a string)";
  return std::filesystem::path(std::string(def->text, static_cast<size_t>(def->text_length))).filename().string();
}

// Both spellings are joined into one string, so a handler that updates just one of them fails the
// test.
std::string filename_definitions() { return definition_text("ZEB_FILENAME") + " " + definition_text("zeb_filename"); }

// Gives a test its own directory and clears the loader's globals both before and after it, so
// neither leftovers from other tests nor an early ASSERT exit reach the next one.
struct SourceFixture : ::testing::Test {
  std::filesystem::path dir;
  // What the stand-in reader's includes pass on, and what it saw.
  const char *include_namespace = nullptr;
  // A nonzero value is copied to the global level just before an include. 0 leaves the global as
  // it is.
  int32_t include_isolation = 0;
  std::vector<std::string> contexts;   // "namespace/isolation level" per word
  std::vector<std::string> filenames;  // with -x: ZEB_FILENAME and zeb_filename per word

  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable string, and the real path
    // is known only after the call.
    std::string pattern = ::testing::TempDir() + "zeb_source_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    free_source_tables();
    data_stream.clear();
    call_stack.clear();
    options = {};
    // Created only when there is none, so an existing map is not overwritten and lost.
    if (definitions_map == nullptr)
      definitions_map = map_create();
  }
  void TearDown() override {
    options = {};
    free_definitions();
    free_source_tables();
    data_stream.clear();
    call_stack.clear();
    std::filesystem::remove_all(dir);
  }

  // Binary mode keeps the bytes as given, "\r\n" included, which the checksum comparison depends
  // on. The stream is a temporary that closes at the end of its statement, so the file is complete
  // when the path is returned.
  std::string write(const std::string &name, const std::string &bytes) {
    std::filesystem::path path = dir / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // Reads words the way phase 1 meets them: line breaks are counted, the
  // two markers go to their handlers, "M" flips line numbering like .M and
  // "INC:name" splices the file name at the cursor, which then stands on
  // the line break that ends the including line.
  std::vector<std::string> read_all(int *result) {
    std::vector<std::string> words;
    *result = SUCCEEDED;
    source_cursor = 0;
    while (source_cursor < source_size) {
      // The globals are read afresh in each round, because an include made further down can change
      // the text, its size and the cursor.
      char c = source_text[source_cursor];
      if (c == '\n') {
        source_cursor++;
        // The main text begins with a line break ahead of its first marker, so this is called once
        // with no file open. The expected streams show no entry for that break.
        count_line_break();
        continue;
      }
      if (c == ' ') {
        source_cursor++;
        at_line_start = 0;
        continue;
      }
      int32_t start = source_cursor;
      while (source_cursor < source_size && source_text[source_cursor] != ' ' && source_text[source_cursor] != '\n')
        source_cursor++;
      // Copied out before the word is acted on, since an include may rewrite the text it came
      // from.
      std::string word(source_text + start, static_cast<size_t>(source_cursor - start));
      int outcome = SUCCEEDED;
      if (word == ".CHANGEFILE") {
        // The handler starts with the cursor just behind the marker word and reads the id, the
        // namespace and the level itself.
        outcome = process_changefile_marker();
      } else if (word == ".E") {
        outcome = process_end_file_marker();
        // Comes back when the outermost file ends, and is the one regular way out of the loop.
        // Reaching the end of the text instead counts as a failure.
        if (outcome == END_OF_SOURCE) {
          *result = END_OF_SOURCE;
          return words;
        }
      } else {
        // Recorded before the word takes effect, so "M" and "INC:" show the line and the isolation
        // level from before their own change.
        words.push_back(describe(word));
        contexts.push_back(active_files.back().name_space + "/" + std::to_string(include_isolation_level));
        if (options.extra_builtins != 0)
          filenames.push_back(filename_definitions());
        if (word == "M") {
          line_numbering_enabled = !line_numbering_enabled;
        } else if (word.rfind("INC:", 0) == 0) {
          int32_t inserted = 0;
          if (include_isolation != 0)
            include_isolation_level = include_isolation;
          // The cursor is already behind the word, so the piece lands between it and its line
          // break. The loop then runs straight into the new marker, and the line break is read
          // after the included file has ended.
          outcome = include_file((dir / word.substr(4)).string().c_str(), &inserted, include_namespace, 1);
        }
      }
      if (outcome != SUCCEEDED) {
        *result = outcome;
        return words;
      }
    }
    *result = FAILED;  // ran off the end of the text without the main file's .E
    return words;
  }
};

}  // namespace

TEST_F(SourceFixture, MainFileIsWrappedInMarkers) {
  // Covers the cleaning in one go: the comment goes together with the space before it, the "\r" is
  // dropped, runs of spaces shrink to one, and the space after a comma disappears. Line breaks all
  // stay, as the line numbers depend on them.
  const std::string raw = "nop ; first\r\n  mvi  r0 , 1\n\n";
  std::string path = write("main.s", raw);
  int32_t inserted = -1;
  ASSERT_EQ(include_file(path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  EXPECT_EQ(whole_text(), changefile(1, "", 0) + "nop\n mvi r0 ,1\n\n" + MAIN_TAIL);
  EXPECT_EQ(inserted, source_size);
  // The terminating zero lies just past source_size and is not counted in it.
  EXPECT_EQ(source_text[source_size], '\0');
  ASSERT_EQ(file_registry.size(), 1U);
  EXPECT_EQ(file_registry[0].name, path);
  EXPECT_EQ(file_registry[0].id, 1);
  EXPECT_EQ(file_registry[0].checksum, crc32(reinterpret_cast<const unsigned char *>(raw.data()), raw.size()));
  // The checksum is taken over the file as it is on disk. The cleaned text, 16 bytes long, must
  // give a different value.
  EXPECT_NE(file_registry[0].checksum, crc32(reinterpret_cast<const unsigned char *>("nop\n mvi r0 ,1\n\n"), 16));
}

// Level 0 is passed on as 0, and a higher one is raised by one for the included file: 1 becomes 2
// and 3 becomes 4. A null namespace and an empty one are written alike.
TEST_F(SourceFixture, StartMarkerCarriesNamespaceAndIsolationLevel) {
  struct marker_case {
    const char *name_space;
    int32_t isolation;
    std::string expected;
  } cases[] = {
      {nullptr, 0, "\n.CHANGEFILE 1 NONAMESPACE 0\n"}, {"", 0, "\n.CHANGEFILE 1 NONAMESPACE 0\n"},
      {"ns", 0, "\n.CHANGEFILE 1 NAMESPACE ns 0\n"},   {"ns", 1, "\n.CHANGEFILE 1 NAMESPACE ns 2\n"},
      {nullptr, 3, "\n.CHANGEFILE 1 NONAMESPACE 4\n"},
  };
  std::string path = write("m.s", "x");
  for (const marker_case &c : cases) {
    SCOPED_TRACE(c.expected);
    // Without this the second row would be spliced into the first one's text and get id 2 and the
    // short tail.
    free_source_tables();
    include_isolation_level = c.isolation;
    int32_t inserted = 0;
    ASSERT_EQ(include_file(path.c_str(), &inserted, c.name_space, 1), SUCCEEDED);
    EXPECT_EQ(whole_text(), c.expected + "x" + MAIN_TAIL);
  }
}

TEST_F(SourceFixture, IncludeIsSplicedAtTheCursor) {
  std::string main_path = write("main.s", "a\nb\n");
  std::string inc_path = write("inc.s", "x  y\n;c");
  std::string empty_path = write("empty.s", "");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  const std::string before = whole_text();
  // Points at the line break after "a", the place where a reader stands once it has finished a
  // line that includes a file.
  const int32_t cursor = static_cast<int32_t>(before.find("a\n") + 1);
  source_cursor = cursor;

  ASSERT_EQ(include_file(inc_path.c_str(), &inserted, "n", 1), SUCCEEDED);
  const std::string piece = changefile(2, "n", 0) + "x y\n" + "\n.E ";
  EXPECT_EQ(whole_text(), before.substr(0, cursor) + piece + before.substr(cursor));
  EXPECT_EQ(inserted, static_cast<int32_t>(piece.size()));
  EXPECT_EQ(source_size, static_cast<int32_t>(before.size() + piece.size()));
  // The cursor stays where it was, now at the start of the piece, so the included text is what
  // comes next.
  EXPECT_EQ(source_cursor, cursor);

  // An empty file still gets both markers.
  const std::string with_piece = whole_text();
  // A second include at the same cursor lands in front of the first piece, not behind it.
  ASSERT_EQ(include_file(empty_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  EXPECT_EQ(whole_text(), with_piece.substr(0, cursor) + changefile(3, "", 0) + "\n.E " + with_piece.substr(cursor));
}

TEST_F(SourceFixture, ReadTextTakesAnIncludeOnlyWhereNothingReadsItAgain) {
  const std::string line = "first line, read before the include comes";
  // The first line is long so that the text before the cursor has room for a whole piece.
  std::string main_path = write("main.s", line + "\nb\n");
  std::string inc_path = write("inc.s", "x\n");
  const std::string piece = changefile(2, "", 0) + "x\n" + "\n.E ";
  const int32_t length = static_cast<int32_t>(piece.size());
  struct reuse_case {
    const char *what;
    int reuse;
    int32_t kept_from_cursor;  // source_text_kept_end minus the cursor
    bool reused;
    int32_t kept_after;  // source_text_kept_end minus the cursor afterwards
  };
  // The piece is 35 bytes, and one more is needed for the byte before the cursor. A kept end at
  // cursor - 35 leaves 35 free bytes, one too few, so the text grows. At cursor - 36 the piece
  // fits. In the last row the kept end lies 2 past the cursor and must move with the text, to
  // cursor + 37. -1000 stands for no kept text and is cut to 0 below.
  const reuse_case cases[] = {
      {"all read text free", 1, -1000, true, -1000},
      {"the caller reads it again", 0, -1000, false, -1000},
      {"room for the piece but not the byte before it", 1, -length, false, -length},
      {"room for both", 1, -length - 1, true, -length - 1},
      {"kept text after the cursor moves with the splice", 0, 2, false, 2 + length},
  };
  for (const reuse_case &c : cases) {
    SCOPED_TRACE(c.what);
    free_source_tables();
    int32_t inserted = 0;
    ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
    const std::string before = whole_text();
    const int32_t cursor = static_cast<int32_t>(before.find("\nb\n"));
    source_cursor = cursor;
    // Set after the main include and after the cursor is known, since the rows are relative to it.
    source_text_kept_end = cursor + c.kept_from_cursor < 0 ? 0 : cursor + c.kept_from_cursor;
    const int32_t kept_after = cursor + c.kept_after < 0 ? 0 : cursor + c.kept_after;
    ASSERT_EQ(include_file(inc_path.c_str(), &inserted, nullptr, 1, c.reuse), SUCCEEDED);
    if (c.reused) {
      const int32_t start = cursor - length;
      // The piece overwrites text already read and ends exactly at the old cursor. The byte that
      // stood before the cursor is repeated in front of the piece, so a look one byte back from
      // the new cursor still finds it. The total length does not change.
      EXPECT_EQ(whole_text(), before.substr(0, start - 1) + before[cursor - 1] + piece + before.substr(cursor));
      // Counts how far the text grew, not how long the piece is. A caller that adjusts its own
      // positions by this value must therefore not move them here.
      EXPECT_EQ(inserted, 0);
      EXPECT_EQ(source_cursor, start);
    } else {
      EXPECT_EQ(whole_text(), before.substr(0, cursor) + piece + before.substr(cursor));
      EXPECT_EQ(inserted, length);
      EXPECT_EQ(source_cursor, cursor);
    }
    EXPECT_EQ(source_text_kept_end, kept_after);
  }
}

// Ids belong to an inclusion and not to a path, and run from 1 in the order of the calls. With
// three entries, 0, -1 and 4 all fall outside the range and give the error text instead of reading
// past the table.
TEST_F(SourceFixture, FileIncludedTwiceIsRegisteredTwice) {
  std::string main_path = write("main.s", "m\n");
  std::string inc_path = write("inc.s", "i\n");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  ASSERT_EQ(include_file(inc_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  ASSERT_EQ(include_file(inc_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  ASSERT_EQ(file_registry.size(), 3U);
  EXPECT_EQ(file_registry[1].id, 2);
  EXPECT_EQ(file_registry[2].id, 3);
  EXPECT_EQ(file_registry[1].name, inc_path);
  EXPECT_EQ(file_registry[2].name, inc_path);
  EXPECT_EQ(file_registry[1].checksum, file_registry[2].checksum);
  EXPECT_STREQ(get_file_name(1), main_path.c_str());
  EXPECT_STREQ(get_file_name(3), inc_path.c_str());
  for (int32_t unknown : {0, -1, 4})
    EXPECT_STREQ(get_file_name(unknown), "GET_FILE_NAME: Internal error.");
  // The ids start over once the tables are freed.
  free_source_tables();
  ASSERT_EQ(include_file(inc_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  EXPECT_EQ(file_registry.back().id, 1);
}

TEST_F(SourceFixture, FailuresLeaveTheTextAlone) {
  std::string main_path = write("main.s", "m\n");
  std::string open_comment = write("open.s", "a\n/* b\n");
  int32_t inserted = 7;

  testing::internal::CaptureStderr();
  EXPECT_EQ(include_file(open_comment.c_str(), &inserted, nullptr, 1), FAILED);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(source_text, nullptr);
  EXPECT_EQ(source_size, 0);
  EXPECT_NE(err.find("INCLUDE_FILE: Comment wasn't terminated properly in file \"" + open_comment + "\".\n"),
            std::string::npos)
      << err;

  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  const std::string before = whole_text();
  // Somewhere inside the text, so that a splice begun before the failure would show in the
  // comparison.
  source_cursor = 3;
  testing::internal::CaptureStderr();
  EXPECT_EQ(include_file(open_comment.c_str(), &inserted, nullptr, 1), FAILED);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(whole_text(), before);
  // The main include had stored its own size here, so 0 shows that the failing call wrote the
  // value itself.
  EXPECT_EQ(inserted, 0);

  testing::internal::CaptureStderr();
  // The registry holds three entries by now: open.s twice and main.s once. A file that opens but
  // fails in cleaning keeps its id.
  EXPECT_EQ(include_file((dir / "missing.s").string().c_str(), &inserted, nullptr, 1), FAILED);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(whole_text(), before);
  EXPECT_NE(err.find("FIND_FILE: Could not open \"" + (dir / "missing.s").string() + "\""), std::string::npos) << err;
  // The missing file was never opened, so it has no id.
  EXPECT_EQ(file_registry.size(), 3U);
}

// Follows one include through the handlers and checks the same run three ways: the position at
// each word, the entries written to the stream, and the state left at the end.
TEST_F(SourceFixture, MarkersKeepLinesStreamAndCallStack) {
  std::string main_path = write("main.s", "one\nINC:inc.s\nthree\n");
  write("inc.s", "x\ny\n");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  int result = FAILED;
  std::vector<std::string> words = read_all(&result);
  EXPECT_EQ(result, END_OF_SOURCE);
  const std::vector<std::string> expected = {
      "one 1:1", "INC:inc.s 1:2", "x 2:1 <- main.s:2", "y 2:2 <- main.s:2", "three 1:3",
  };
  EXPECT_EQ(words, expected);
  EXPECT_EQ(stream_text(), "f1 t0 k1 k2 k3 f2 t0 k1 k2 k3 k4 f1 t0 E k3 k4 k5 E ");
  EXPECT_EQ(open_file_depth, 0);
  EXPECT_TRUE(active_files.empty());
  EXPECT_TRUE(call_stack.empty());
}

TEST_F(SourceFixture, NestedIncludesPutEveryLevelOnTheCallStack) {
  std::string main_path = write("main.s", "a\n\nINC:one.s\nz\n");
  write("one.s", "b\nINC:two.s\nc\n");
  write("two.s", "d\n");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  int result = FAILED;
  std::vector<std::string> words = read_all(&result);
  EXPECT_EQ(result, END_OF_SOURCE);
  const std::vector<std::string> expected = {
      "a 1:1",
      "INC:one.s 1:3",
      "b 2:1 <- main.s:3",
      "INC:two.s 2:2 <- main.s:3",
      "d 3:1 <- one.s:2 <- main.s:3",
      "c 2:3 <- main.s:3",
      "z 1:4",
  };
  EXPECT_EQ(words, expected);
  EXPECT_TRUE(call_stack.empty());
}

TEST_F(SourceFixture, NamespaceAndIsolationFollowTheMarkers) {
  struct isolation_case {
    int32_t before;  // include_isolation_level when the include is made
    // Level 2 is raised to 3 inside the file and comes back as 2. Level 1 is raised to 2 but comes
    // back as 0, and level 0 stays 0 throughout.
    const char *inside;
    const char *after;
  } cases[] = {{0, "lib/0", "/0"}, {1, "lib/2", "/0"}, {2, "lib/3", "/2"}, {4, "lib/5", "/4"}};
  std::string main_path = write("main.s", "m\nINC:inc.s\nn\n");
  write("inc.s", "i\n");
  include_namespace = "lib";
  for (const isolation_case &c : cases) {
    SCOPED_TRACE(c.before);
    free_source_tables();
    data_stream.clear();
    contexts.clear();
    // Goes through the fixture because setting the global here would be too early: main.s has to
    // be opened first, at level 0. The expected list shows this, as the "INC:" word itself is
    // still at 0.
    include_isolation = c.before;
    int32_t inserted = 0;
    ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
    int result = FAILED;
    read_all(&result);
    EXPECT_EQ(result, END_OF_SOURCE);
    const std::vector<std::string> expected = {"/0", "/0", c.inside, c.after};
    EXPECT_EQ(contexts, expected);
    // The entry t1 is followed by the namespace and t0 stands alone. On return main.s has to write
    // its own t0, or its remaining text would be taken as part of "lib".
    EXPECT_EQ(stream_text(), "f1 t0 k1 k2 k3 f2 t1 lib k1 k2 k3 f1 t0 E k3 k4 k5 E ");
  }
}

// With numbering off (.M) the marker's line break is not counted, so the
// including file's line must not be taken back either.
TEST_F(SourceFixture, IncludeWhileNumberingIsOffKeepsLines) {
  std::string main_path = write("main.s", "one\nM\nINC:inc.s\nM\nfive\nsix\n");
  write("inc.s", "x\n");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  int result = FAILED;
  std::vector<std::string> words = read_all(&result);
  EXPECT_EQ(result, END_OF_SOURCE);
  // Lines stand still from the first M to the second one.
  const std::vector<std::string> expected = {
      "one 1:1", "M 1:2", "INC:inc.s 1:2", "x 2:0 <- main.s:2", "M 1:2", "five 1:3", "six 1:4",
  };
  EXPECT_EQ(words, expected);
}

// Feeds the handler broken arguments directly, without include_file. The rows cover an id that is
// not a number, a wrong keyword, a number where the namespace belongs, a dot in the namespace and
// a missing level.
TEST_F(SourceFixture, BadMarkersAreReported) {
  struct bad_marker {
    const char *text;  // what follows ".CHANGEFILE"
    const char *message;
  } cases[] = {
      {" x NONAMESPACE 0\n", "Internal error in (internal) .CHANGEFILE. Please submit a bug report...\n"},
      {" 1 SOMETHING 0\n", "Internal error: NAMESPACE/NONAMESPACE is missing.\n"},
      {" 1 NAMESPACE 0\n", "Internal error: Namespace string is missing.\n"},
      {" 1 NAMESPACE a.b 0\n", "Namespace (here \"a.b\") cannot contain a dot.\n"},
      {" 1 NONAMESPACE\n", "Internal error in (internal) .CHANGEFILE. Please submit a bug report...\n"},
  };
  for (const bad_marker &c : cases) {
    SCOPED_TRACE(c.text);
    free_source_tables();
    // The row keeps no pointer of its own to this buffer, so releasing it is left to
    // free_source_tables. The extra byte is for the terminating zero, which source_size leaves
    // out.
    source_text = static_cast<char *>(std::malloc(std::strlen(c.text) + 1));
    std::strcpy(source_text, c.text);
    source_size = static_cast<int32_t>(std::strlen(c.text));
    source_cursor = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(process_changefile_marker(), FAILED);
    std::string err = testing::internal::GetCapturedStderr();
    // rfind with position 0 is a test for a prefix, so whatever is printed after the message is
    // accepted.
    EXPECT_EQ(err.rfind(std::string("DIRECTIVE_ERROR: ") + c.message, 0), 0U) << err;
  }
}

TEST_F(SourceFixture, EndMarkerWithoutIncludeEntryIsReported) {
  // Two files open but no call stack entry for the inner one.
  active_files.push_back({1, 5, "", 1});
  active_files.push_back({2, 1, "", 1});
  open_file_depth = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(process_end_file_marker(), FAILED);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(
      err.rfind("ERROR: Calling _call_stack_item_pop(), but the call stack is empty! Please submit a bug report!\n", 0),
      0U)
      << err;
  EXPECT_EQ(active_files.back().line, 4);
}

TEST_F(SourceFixture, FilenameDefinitionsFollowTheFilesWithExtraBuiltins) {
  std::string main_path = write("main.s", "one\nINC:inc.s\nthree\n");
  write("inc.s", "x\n");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  // Switched on after the include and before the reading, so the definitions can only come from
  // the marker handlers. The last word is in main.s again, which checks that .E sets them back.
  options.extra_builtins = 1;
  int result = FAILED;
  read_all(&result);
  EXPECT_EQ(result, END_OF_SOURCE);
  const std::vector<std::string> expected = {"main.s main.s", "main.s main.s", "inc.s inc.s", "main.s main.s"};
  EXPECT_EQ(filenames, expected);
}

// -MG: a file that is nowhere to be found reads as an empty one, listed
// under the name it was asked for, and its temporary file goes at exit.
TEST_F(SourceFixture, MissingFileIsFakedWithMG) {
  // The value is copied at once, as setenv may invalidate the pointer. Afterwards the pointer
  // serves just to tell an unset variable from an empty one, so that the right state is restored.
  const char *old = getenv("TMPDIR");
  const std::string saved = old != nullptr ? old : "";
  const std::string tmp = (dir / "tmp").string();
  std::filesystem::create_directories(tmp);
  // Must come before the include, which is when the temporary file is made. With a directory of
  // its own, the test can simply ask whether it is empty.
  setenv("TMPDIR", tmp.c_str(), 1);
  options.dependency_fake_missing_files = 1;
  options.include_directories = {"inc/"};

  int32_t inserted = 0;
  testing::internal::CaptureStderr();
  ASSERT_EQ(include_file("nope.s", &inserted, nullptr, 0), SUCCEEDED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(whole_text(), changefile(1, "", 0) + MAIN_TAIL);
  ASSERT_EQ(file_registry.size(), 1U);
  EXPECT_EQ(file_registry[0].name, "nope.s");
  EXPECT_EQ(file_registry[0].checksum, 0U);
  EXPECT_FALSE(std::filesystem::is_empty(tmp));

  // Called here by hand, before TearDown removes the whole directory and would hide a file left
  // behind.
  exit_cleanup();
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  if (old != nullptr)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

// The text grows in place: many splices at cursors all over the text give
// what copying the whole text each time would give.
TEST_F(SourceFixture, ManySplicesAnywhereKeepTheText) {
  std::string main_path = write("main.s", "m\n");
  // With 300 pieces of more than 700 bytes the text passes 210,000 bytes, so the buffer has to
  // grow again and again during the test.
  std::string inc_path = write("inc.s", std::string(700, 'x') + "\n");
  int32_t inserted = 0;
  ASSERT_EQ(include_file(main_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
  std::string model = whole_text();
  uint32_t seed = 12345;
  for (int i = 0; i < 300; i++) {
    seed = seed * 1103515245u + 12345u;
    // The fixed seed makes the cursors the same in each run, and the unsigned arithmetic wraps by
    // definition. The lowest eight bits are dropped because they repeat quickly in this kind of
    // generator. The + 1 lets the cursor also fall right at the end of the text.
    const int32_t cursor = static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(model.size() + 1));
    source_cursor = cursor;
    ASSERT_EQ(include_file(inc_path.c_str(), &inserted, nullptr, 1), SUCCEEDED);
    // main.s has id 1, so the piece of round i carries i + 2. The marker gets longer as the ids
    // reach two and three digits.
    const std::string piece = changefile(i + 2, "", 0) + std::string(700, 'x') + "\n\n.E ";
    model.insert(static_cast<size_t>(cursor), piece);
    ASSERT_EQ(inserted, static_cast<int32_t>(piece.size())) << i;
    ASSERT_EQ(source_cursor, cursor);
    ASSERT_EQ(source_text[source_size], '\0');
  }
  // The rounds check just the size, the cursor and the terminating zero. The full comparison is
  // made once, at the end, where a mistake in an earlier splice would still be visible.
  EXPECT_EQ(whole_text(), model);
}
