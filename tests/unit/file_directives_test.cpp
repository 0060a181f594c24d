// The file directives and the string maps where the end-to-end cases cannot
// reach: fake files for missing ones (-MG), the file lists the dependency
// rules read, and file pointer names that a definition shares.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "directives_fixture.h"

namespace {

class FileDirectives : public DirectiveTest {
 protected:
  std::filesystem::path dir;
  std::filesystem::path previous;
  std::string saved_tmpdir;
  bool had_tmpdir = false;

  void SetUp() override {
    DirectiveTest::SetUp();
    std::string pattern = ::testing::TempDir() + "zeb_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // Fake files go to the test's own directory.
    const char *tmp = std::getenv("TMPDIR");
    had_tmpdir = tmp != nullptr;
    if (had_tmpdir)
      saved_tmpdir = tmp;
    setenv("TMPDIR", dir.c_str(), 1);
    options = {};
    fopen_file_names.clear();
    stringmap_file_names.clear();
    std::ofstream("data.bin", std::ios::binary) << std::string("\x07\x08\x09", 3);
  }

  void TearDown() override {
    free_directive_state();  // closes the files still open
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    if (had_tmpdir)
      setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    else
      unsetenv("TMPDIR");
    options = {};
    fopen_file_names.clear();
    stringmap_file_names.clear();
    DirectiveTest::TearDown();
  }

  static double value_of(const char *name) {
    const definition *def = find_definition(name);
    EXPECT_NE(def, nullptr) << name;
    return def != nullptr ? def->value : -1;
  }
};

TEST_F(FileDirectives, MissingFilesAreEmptyWithFakeFileHandling) {
  options.dependency_fake_missing_files = 1;
  ASSERT_EQ(run(".FOPEN \"missing.bin\" f\n.FSIZE f size\n.FTELL f at\n"), SUCCEEDED) << messages;
  EXPECT_EQ(value_of("size"), 0);
  EXPECT_EQ(value_of("at"), 0);
  // The stand-in is empty: there is no byte to read.
  EXPECT_EQ(run(".FREAD f v\n"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: .FREAD couldn't read a byte from file \"missing.bin\" (f).\n");
  // A missing map file gives an empty table, and a string it cannot map
  // stops the conversion without an error.
  ASSERT_EQ(run(".STRINGMAPTABLE \"t\" \"missing.tbl\"\n.STRINGMAP \"T\" \"abc\"\n"), SUCCEEDED) << messages;
  EXPECT_EQ(messages, "");
  EXPECT_EQ(stream_text().find('d'), std::string::npos) << stream_text();
  EXPECT_EQ(fopen_file_names, (std::vector<std::string>{"missing.bin"}));
  EXPECT_EQ(stringmap_file_names, (std::vector<std::string>{"missing.tbl"}));
}

TEST_F(FileDirectives, DependencyListsNameEachFileOnceAsItWasOpened) {
  std::filesystem::create_directory("inc");
  std::ofstream("inc/found.bin", std::ios::binary) << "x";
  std::ofstream("inc/map.tbl") << "41=A\n";
  std::ofstream("local.tbl") << "42=B\n";
  options.include_directories.push_back("inc/");
  ASSERT_EQ(run(".FOPEN \"data.bin\" a\n.FOPEN \"found.bin\" b\n.FOPEN \"data.bin\" c\n"
                ".STRINGMAPTABLE \"m\" \"map.tbl\"\n.STRINGMAPTABLE \"l\" \"local.tbl\"\n"
                ".STRINGMAPTABLE \"m2\" \"map.tbl\"\n"),
            SUCCEEDED)
      << messages;
  EXPECT_EQ(fopen_file_names, (std::vector<std::string>{"data.bin", "inc/found.bin"}));
  EXPECT_EQ(stringmap_file_names, (std::vector<std::string>{"inc/map.tbl", "local.tbl"}));
}

TEST_F(FileDirectives, SeekFindsThePointerAsOpenedEvenWhenADefinitionSharesItsName) {
  // The value definition "f" does not stand in for the pointer name f.
  ASSERT_EQ(run(".DEFINE f 5\n.FOPEN \"data.bin\" f\n.FSEEK f 2 START\n.FREAD f last\n.FSEEK f-3 END\n"
                ".FREAD f first\n"),
            SUCCEEDED)
      << messages;
  EXPECT_EQ(value_of("last"), 9);
  EXPECT_EQ(value_of("first"), 7);
}

TEST_F(FileDirectives, MapFileLinesLongerThanAPieceAreReadInPieces) {
  // 255 characters make a piece; the rest of the line is a line of its own.
  std::ofstream("long.tbl") << "41=" << std::string(252, 'A') << "=B\n42=C\n";
  ASSERT_EQ(run(".STRINGMAPTABLE \"t\" \"long.tbl\"\n"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: STRINGMAPTABLE: No text before '=' at line 2 of file \"long.tbl\".\n");
}

}  // namespace
