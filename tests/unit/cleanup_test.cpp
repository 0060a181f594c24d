/*
 * Checks what a run must clear away when it ends: temporary files, open streams, the pending error
 * trace and the source tables. Most tests share a fixture that points TMPDIR at a fresh directory,
 * so a listing shows what create_tmp_file made and exit_cleanup removed. The file count, the data
 * stream and the definitions are globals, so the fixture calls exit_cleanup both before and after
 * each test. Two more tests use the fixture for the built-in time and version definitions, and the
 * last one makes an allocation fail in a child process.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver.h"
#include "driver_capture.h"
#include "phase1.h"
#include "source.h"

namespace {

// A directory that cannot be opened gives the same empty list as an empty one. readdir promises no
// order, so callers use the count or the names, not positions.
std::vector<std::string> files_in(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr)
    return names;
  while (dirent *e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(d);
  return names;
}

// Points TMPDIR at an empty directory of its own for one test.
struct TmpFiles : ::testing::Test {
  std::string dir;
  std::string saved_tmpdir;
  bool had_tmpdir = false;
  void SetUp() override {
    // Must run before the test counts anything: files still registered by earlier code would add
    // to tmp_file_count.
    exit_cleanup();
    const char *old = getenv("TMPDIR");
    // Unset and set-but-empty are different states; TearDown unsets the variable in the first case
    // and restores the empty value in the second.
    had_tmpdir = old != nullptr;
    if (had_tmpdir)
      saved_tmpdir = old;
    std::string pattern = testing::TempDir() + "zebtmpXXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the string's own buffer, and
    // pattern names the real directory only after the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    setenv("TMPDIR", dir.c_str(), 1);
    definitions_map = map_create();
  }
  void TearDown() override {
    exit_cleanup();
    // rmdir removes only an empty directory, so anything exit_cleanup left here has to go first.
    for (const std::string &name : files_in(dir))
      remove((dir + "/" + name).c_str());
    rmdir(dir.c_str());
    if (had_tmpdir)
      setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    else
      unsetenv("TMPDIR");
    defining_from_command_line = 1;
    error_trace_pending = 0;
    active_files.clear();
    file_registry.clear();
  }
};

}  // namespace

// Closing a stream gives no slot back: the loop closes each file, yet all 256 stay on disk and
// counted until exit_cleanup, so request 257 fails and creates nothing.
TEST_F(TmpFiles, AtMost256ExistAndExitCleanupRemovesThemAll) {
  for (int i = 0; i < 256; i++) {
    FILE *file = nullptr;
    ASSERT_EQ(create_tmp_file(&file), SUCCEEDED) << i;
    ASSERT_NE(file, nullptr);
    // Each one is open for writing and reading back.
    ASSERT_EQ(fputs("data", file), 1);
    // C requires a repositioning call between writing and reading on one stream.
    rewind(file);
    char back[5] = {};
    ASSERT_EQ(fread(back, 1, 4, file), 4U);
    EXPECT_STREQ(back, "data");
    fclose(file);
  }
  EXPECT_EQ(files_in(dir).size(), 256U);
  EXPECT_EQ(tmp_file_count(), 256);
  {
    captured_stream err(2);
    FILE *file = stdin;  // must be cleared
    EXPECT_EQ(create_tmp_file(&file), FAILED);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(err.text(), "CREATE_TMP_FILE: Maximum number of tmpfiles (256) reached.\n");
  }
  EXPECT_EQ(files_in(dir).size(), 256U);

  exit_cleanup();
  EXPECT_TRUE(files_in(dir).empty());
  EXPECT_EQ(tmp_file_count(), 0);
}

// The stream is left open on purpose: exit_cleanup has to close it, remove its file and null the
// global.
TEST_F(TmpFiles, ExitCleanupClosesAndRemovesTheDataStreamFile) {
  ASSERT_EQ(create_tmp_file(&data_stream_file), SUCCEEDED);
  ASSERT_EQ(files_in(dir).size(), 1U);
  exit_cleanup();
  EXPECT_EQ(data_stream_file, nullptr);
  EXPECT_TRUE(files_in(dir).empty());
}

// A TMPDIR that names no usable directory falls back to the system's
// temporary directory, as other Unix tools do, instead of failing the run.
TEST_F(TmpFiles, UnusableTmpdirFallsBackToTheSystemDirectory) {
  const std::string plain_file = dir + "/plain";
  fclose(fopen(plain_file.c_str(), "w"));
  // One path does not exist, the other exists but is not a directory.
  for (const std::string &tmpdir : {dir + "/missing", plain_file}) {
    SCOPED_TRACE(tmpdir);
    setenv("TMPDIR", tmpdir.c_str(), 1);
    captured_stream err(2);
    FILE *file = nullptr;
    ASSERT_EQ(create_tmp_file(&file), SUCCEEDED);
    ASSERT_NE(file, nullptr);
    char link[64];
    // readlink adds no terminator; the zeroed array and the size less one leave a NUL behind the
    // name.
    char name[4096] = {};
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fileno(file));
    ASSERT_GT(readlink(link, name, sizeof(name) - 1), 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(name).rfind("/tmp/zeb", 0), 0U) << name;
    fclose(file);
    exit_cleanup();
    EXPECT_NE(access(name, F_OK), 0) << "exit_cleanup left " << name;
    EXPECT_EQ(err.text(), "");
  }
  remove(plain_file.c_str());
}

// With continue_after_errors off, report_error only marks the trace as pending. The first
// exit_cleanup prints it and clears the mark, so the second adds nothing.
TEST_F(TmpFiles, ExitCleanupPrintsAPendingTraceOnce) {
  file_registry.push_back({"main.s", 903, 0});
  active_files.push_back({903, 7, ""});
  const std::string trace = "  at main.s:7\n";
  options.continue_after_errors = 0;
  {
    captured_stream err(2);
    report_error(error_type::FAIL, "stop\n");
    exit_cleanup();
    exit_cleanup();
    EXPECT_EQ(err.text(), "FAIL: stop\n" + trace);
  }
  EXPECT_EQ(error_trace_pending, 0);
  // exit_cleanup freed the source tables, the record pushed above included.
  EXPECT_TRUE(file_registry.empty());
}

// The fixed 24-character local time form "Www Mmm dd hh:mm:ss yyyy".
static bool has_time_form(const std::string &text) {
  static const std::string days = "MonTueWedThuFriSatSun";
  static const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // In the shape, 9 stands for a digit and _ for a digit or a space, as in "Jan  2"; the letters
  // are left to the name lists.
  static const std::string shape = "www mmm _9 99:99:99 9999";
  if (text.size() != shape.size())
    return false;
  auto listed = [](const std::string &list, const std::string &word) {
    // Steps of three keep the match on whole names: "Thu" is found at 9, while "onT" at 1 is never
    // tried.
    for (size_t i = 0; i < list.size(); i += 3)
      if (list.compare(i, 3, word) == 0)
        return true;
    return false;
  };
  for (size_t i = 0; i < shape.size(); i++) {
    char c = text[i];
    bool digit = c >= '0' && c <= '9';
    if ((shape[i] == '9' && !digit) || (shape[i] == '_' && !digit && c != ' ') || (shape[i] == ' ' && c != ' ') ||
        (shape[i] == ':' && c != ':'))
      return false;
  }
  return listed(days, text.substr(0, 3)) && listed(months, text.substr(4, 3));
}

TEST_F(TmpFiles, BuiltinDefinitionsGiveTimeAndVersion) {
  EXPECT_TRUE(has_time_form("Thu Dec 17 15:04:05 2026"));
  EXPECT_TRUE(has_time_form("Fri Jan  2 00:00:00 2027"));
  EXPECT_FALSE(has_time_form("Thu Dec 17 15:04:05 2026\n"));
  ASSERT_EQ(add_builtin_definitions(), SUCCEEDED);
  for (const char *name : {"ZEB_TIME", "zeb_time"}) {
    definition *def = find_definition(name);
    ASSERT_NE(def, nullptr) << name;
    EXPECT_EQ(def->kind, DEFINITION_KIND_STRING);
    std::string text(def->text, def->text_length);
    EXPECT_TRUE(has_time_form(text)) << text;
  }
  for (const char *name : {"ZEB_VERSION", "zeb_version"}) {
    definition *def = find_definition(name);
    ASSERT_NE(def, nullptr) << name;
    EXPECT_EQ(def->kind, DEFINITION_KIND_STRING);
    EXPECT_EQ(std::string(def->text, def->text_length), "10.8");
  }
}

// The outcome shows the order of adding: ZEB_TIME gets in, zeb_time collides and keeps "mine", and
// neither version name is reached.
TEST_F(TmpFiles, BuiltinDefinitionsStopAtTheFirstFailure) {
  defining_from_command_line = 1;
  ASSERT_EQ(add_a_new_definition("zeb_time", "mine", DEFINITION_KIND_STRING, 4, 0), SUCCEEDED);
  captured_stream err(2);
  EXPECT_EQ(add_builtin_definitions(), FAILED);
  EXPECT_EQ(err.text(), "ADD_A_NEW_DEFINITION: \"zeb_time\" was defined for the second time.\n");
  EXPECT_NE(find_definition("ZEB_TIME"), nullptr);
  EXPECT_EQ(std::string(find_definition("zeb_time")->text), "mine");
  EXPECT_EQ(find_definition("ZEB_VERSION"), nullptr);
  EXPECT_EQ(find_definition("zeb_version"), nullptr);
}

// An allocation that fails anywhere ends the run with a message and exit
// code 1 (and the exit clean-up), never with an abort.
TEST(OutOfMemory, FailedAllocationExitsWithOneAndAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer handles impossible allocations itself";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // reserve refuses sizes above max_size() with a length_error; half of it passes that check, so
  // the allocation itself is what fails.
  EXPECT_EXIT(
      {
        install_out_of_memory_handler();
        std::vector<char> huge;
        huge.reserve(huge.max_size() / 2);
      },
      testing::ExitedWithCode(1), "^MAIN: Out of memory\\.\n$");
#endif
}
