// The -M rules: their order, the empty rules of -MP, slashes for
// backslashes, and the -MF file made whole only when the rules are written.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "driver.h"
#include "driver_capture.h"
#include "source.h"

namespace {

// The lists, options and output stream are global, so they are cleared on both sides of a test.
struct DependencyRules : ::testing::Test {
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  void clear() {
    file_registry.clear();
    free_binary_files();
    // Also resets the phony-target switch and the -MF name, which would otherwise change the next
    // test's output.
    options = {};
    dependency_stream = stdout;
  }
  std::string rules_on_stdout(const char *target) {
    captured_stream out(1);
    EXPECT_EQ(write_dependency_rules(target), SUCCEEDED);
    return out.text();
  }
};

TEST_F(DependencyRules, EveryListInOrderWithSlashesAndPhonyRulesButForTheMainFile) {
  // The main file comes first in the registry. "inc/a.s" is entered twice to show that repeats are
  // not merged: each entry gets its own rule.
  file_registry.push_back({"src\\main.s", 1, 0});
  file_registry.push_back({"inc/a.s", 2, 0});
  file_registry.push_back({"inc/a.s", 3, 0});
  incbin_files.push_back({"data\\b.bin", {}});
  stringmap_file_names.push_back("map.tbl");
  fopen_file_names.push_back("f.dat");
  background_file_name = "back.rom";

  EXPECT_EQ(rules_on_stdout("out\\x.o"),
            "out/x.o: src/main.s\n"
            "out/x.o: inc/a.s\n"
            "out/x.o: inc/a.s\n"
            "out/x.o: data/b.bin\n"
            "out/x.o: map.tbl\n"
            "out/x.o: f.dat\n"
            "out/x.o: back.rom\n");

  // A repeated file gets its empty rule twice as well, while src/main.s gets none.
  options.dependency_phony_targets = 1;
  EXPECT_EQ(rules_on_stdout("x.o"),
            "x.o: src/main.s\n"
            "x.o: inc/a.s\ninc/a.s:\n"
            "x.o: inc/a.s\ninc/a.s:\n"
            "x.o: data/b.bin\ndata/b.bin:\n"
            "x.o: map.tbl\nmap.tbl:\n"
            "x.o: f.dat\nf.dat:\n"
            "x.o: back.rom\nback.rom:\n");
}

TEST_F(DependencyRules, TheMFFileIsReplacedWholeAndStandardOutputStaysEmpty) {
  const std::string path = testing::TempDir() + "zeb_rules_test.d";
  {
    std::ofstream old(path);
    // Longer than the single rule written later, so appending or overwriting only the beginning
    // would leave some of it visible.
    old << "stale: rules\nfrom: before\n";
  }
  file_registry.push_back({"m.s", 1, 0});
  options.dependency_file_name = path;
  EXPECT_EQ(rules_on_stdout("m.o"), "");
  // Read straight after the call, so the rules must have reached the file by the time
  // write_dependency_rules returns.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "m.o: m.s\n");
  std::remove(path.c_str());
}

}  // namespace
