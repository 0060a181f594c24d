/*
 * Checks find_file against real files in a temporary directory: which of several copies of a name
 * it opens, and what it prints when there is none. Each case sets the global search settings,
 * writes files by relative name and calls open_and_read, which hands the name to find_file and
 * reads one byte back. The result is judged by that byte and by the globals find_file sets,
 * full_name and latest_directory. Relative names depend on SetUp making the temporary directory
 * the current one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver.h"
#include "source.h"

namespace {

// Runs in a fresh directory of its own, so that bare names are found there.
struct FileSearchFixture : ::testing::Test {
  std::filesystem::path dir;
  std::filesystem::path previous;

  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "zeb_search_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    free_source_tables();
    options = {};
  }
  void TearDown() override {
    // Leave the directory before deleting it, so the process is not left with a removed working
    // directory.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    free_source_tables();
    options = {};
  }

  // Creates parent directories as needed, so "inc/a.s/inside" makes inc/a.s a directory.
  static void write(const std::string &name, const std::string &bytes) {
    std::filesystem::path path(name);
    if (path.has_parent_path())
      std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The first byte of the file that find_file opened for name, or "" when
  // it opened nothing.
  static std::string open_and_read(const char *name, int as_is, int *result) {
    FILE *file = nullptr;
    *result = find_file(name, &file, as_is, "rb");
    if (file == nullptr)
      return "";
    int c = std::fgetc(file);
    std::fclose(file);
    // An empty file must not look like "nothing opened", which is "".
    return c == EOF ? "<empty>" : std::string(1, static_cast<char>(c));
  }
};

}  // namespace

// The include directories are tried in order, then incdir_directory, then the current directory. A
// directory that has the wanted name (inc/a.s in the fourth case) is passed over. With as_is set,
// the name is opened as written although inc/ holds a copy too.
TEST_F(FileSearchFixture, SearchOrderAndLatestDirectory) {
  struct search_case {
    std::vector<std::string> present;  // each file holds its own first letter
    const char *name;
    int as_is;
    const char *opened;
    const char *latest;  // latest_directory afterwards (it starts as "old/")
  } cases[] = {
      {{"inc/a.s", "lib/a.s", "x/a.s", "a.s"}, "a.s", 0, "inc/a.s", "inc/"},
      {{"lib/a.s", "x/a.s", "a.s"}, "a.s", 0, "lib/a.s", "lib/"},
      {{"x/a.s", "a.s"}, "a.s", 0, "x/a.s", "x/"},
      {{"inc/a.s/inside", "lib/a.s"}, "a.s", 0, "lib/a.s", "lib/"},
      {{"a.s"}, "a.s", 0, "a.s", "old/"},
      {{"inc/sub/b.s"}, "sub/b.s", 0, "inc/sub/b.s", "inc/sub/"},
      {{"inc/sub/b.s", "sub/b.s"}, "sub/b.s", 1, "sub/b.s", "old/"},
  };
  for (const search_case &c : cases) {
    SCOPED_TRACE(c.opened);
    // A copy left by the previous case could win the search.
    for (const auto &entry : std::filesystem::directory_iterator(dir))
      std::filesystem::remove_all(entry.path());
    // Mark each copy by where it lives: the first letter of its directory.
    for (const std::string &path : c.present)
      write(path, path.substr(0, 1));
    options.include_directories = {"inc/", "lib/"};
    incdir_directory = "x/";
    latest_directory = "old/";
    int result = FAILED;
    std::string first = open_and_read(c.name, c.as_is, &result);
    EXPECT_EQ(result, SUCCEEDED);
    EXPECT_EQ(first, std::string(c.opened).substr(0, 1));
    EXPECT_EQ(full_name, c.opened);
    // A hit in the current directory leaves "old/" in place; a hit elsewhere stores the whole path
    // before the file name, such as "inc/sub/" for "sub/b.s".
    EXPECT_EQ(latest_directory, c.latest);
  }
}

TEST_F(FileSearchFixture, MissingFileListsTheSearchedDirectories) {
  struct missing_case {
    std::vector<std::string> directories;
    const char *incdir;
    bool positioned;  // a file is being read
    int as_is;
    std::string expected;
  } cases[] = {
      {{},
       "",
       false,
       0,
       "FIND_FILE: Could not open \"nope.s\", searched in the following directories:\n./ (current directory)\n"},
      {{"inc/", "lib/"},
       "x/",
       false,
       0,
       "FIND_FILE: Could not open \"nope.s\", searched in the following directories:\ninc/\nlib/\nx/\n"
       "./ (current directory)\n"},
      {{},
       "x/",
       true,
       0,
       "main.s:3: FIND_FILE: Could not open \"nope.s\", searched in the following directories:\nx/\n"
       "./ (current directory)\n"},
      {{"inc/"},
       "",
       true,
       1,
       "main.s:3: FIND_FILE: Could not open \"nope.s\", searched in the following directories:\ninc/\n"
       "./ (current directory)\n"},
  };
  // Makes inc/ exist without the wanted file.
  write("inc/other.s", "o");
  for (const missing_case &c : cases) {
    SCOPED_TRACE(c.expected);
    free_source_tables();
    options.include_directories = c.directories;
    incdir_directory = c.incdir;
    // These two entries give the message its "main.s:3: " prefix; without them it starts at
    // FIND_FILE.
    if (c.positioned) {
      file_registry.push_back({"main.s", 1, 0});
      active_files.push_back({1, 3, "", 1});
    }
    testing::internal::CaptureStderr();
    int result = SUCCEEDED;
    std::string first = open_and_read("nope.s", c.as_is, &result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    EXPECT_EQ(result, FAILED);
    EXPECT_EQ(first, "");
  }
}
