/*
 * Writes files into a temporary directory of its own and reads them back through read_named_file
 * and read_input, comparing the resulting byte_block with what was written. A block must report
 * the exact byte count in size and hold one more zero byte behind it, so data[size] can be read
 * even for an empty file. The fixture makes the directory before each test and removes it with its
 * contents afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bincheck.h"

namespace {

namespace fs = std::filesystem;

struct FilesFixture : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          (std::string("bincheck_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(std::random_device()()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string &name, const std::string &content) {
    std::string path = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the content is flushed before a
    // test opens the path.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

}  // namespace

// Far beyond any fixed buffer, with every byte value, NULs included.
TEST_F(FilesFixture, ReadsAWholeLargeBinaryAndTerminatesIt) {
  std::string content(3 * 1024 * 1024 + 3, '\0');
  // The product repeats every 256 bytes; the XOR with i >> 11 changes the pattern every 2048
  // bytes, so neighbouring chunks differ and a chunk read twice shows up.
  for (size_t i = 0; i < content.size(); i++)
    content[i] = static_cast<char>((i * 131) ^ (i >> 11));
  std::string path = write("big.bin", content);
  byte_block block;
  ASSERT_EQ(read_named_file(path.c_str(), ROLE_BINARY, &block), SUCCEEDED);
  ASSERT_EQ(block.size, content.size());
  EXPECT_TRUE(block.view() == content);
  EXPECT_EQ(block.data[block.size], '\0');
}

TEST_F(FilesFixture, EmptyFileGivesEmptyTerminatedText) {
  std::string path = write("empty.txt", "");
  byte_block block;
  ASSERT_EQ(read_named_file(path.c_str(), ROLE_INPUT, &block), SUCCEEDED);
  EXPECT_EQ(block.size, 0u);
  ASSERT_NE(block.data, nullptr);
  EXPECT_EQ(block.data[0], '\0');
}

TEST_F(FilesFixture, SourcesAreJoinedWithOneNewlineAndTestsFileIsReadAlone) {
  std::string a = write("a.asm", "first");
  std::string b = write("b.asm", "");
  std::string c = write("c.asm", "third\n");
  std::string missing = (dir / "missing.asm").string();
  const char *joined_names[] = {a.c_str(), b.c_str(), c.c_str()};
  byte_block joined;
  ASSERT_EQ(read_input(joined_names, 3, true, &joined), SUCCEEDED);
  // The separator also follows the empty second file, which gives the two newlines in a row, and
  // none is added after the last file.
  EXPECT_EQ(joined.view(), "first\n\nthird\n");
  EXPECT_EQ(joined.data[joined.size], '\0');

  // Without -s only the first name is read: the missing one is never opened.
  const char *tests_names[] = {c.c_str(), missing.c_str()};
  byte_block tests;
  ASSERT_EQ(read_input(tests_names, 2, false, &tests), SUCCEEDED);
  EXPECT_EQ(tests.view(), "third\n");

  testing::internal::CaptureStderr();
  const char *bad_names[] = {a.c_str(), missing.c_str()};
  byte_block bad;
  EXPECT_EQ(read_input(bad_names, 2, true, &bad), FAILED);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening file \"" + missing + "\".\n");
}
