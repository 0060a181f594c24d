// The usage report where a total is 0: no division, 0 per cent.
#include <gtest/gtest.h>

#include <string>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "driver_capture.h"

namespace {

// One 5-byte section, an empty bank layout and slot 3 with size 0 give each test a used amount
// above zero against a total of zero.
struct UsageReport : ::testing::Test {
  section_record ram;
  void SetUp() override {
    set_bank_layout({});
    rom_usage.clear();
    slots[3] = slot_record{"", 0x100, 0};
    ram.name = "vars";
    ram.kind = SECTION_RAM_FREE;
    ram.slot = 3;
    ram.bank = 0;
    ram.data_size = 5;
    // The global list points into the fixture itself, so TearDown must clear both ends before
    // `ram` goes away.
    sections_first = sections_last = &ram;
    options.verbosity = VERBOSITY_FULL;
  }
  void TearDown() override {
    sections_first = sections_last = nullptr;
    slots[3] = slot_record{};
    options = {};
  }
  std::string report() {
    // The capture of stdout has to start before the report prints, or the text would be missed.
    captured_stream out(1);
    EXPECT_EQ(print_usage_report(), SUCCEEDED);
    return out.text();
  }
};

TEST_F(UsageReport, ObjectWithoutBanksAndASlotOfSizeZero) {
  options.output_kind = OUTPUT_KIND_OBJECT;
  const std::string text = report();
  EXPECT_NE(text.find("RAM slot 3 bank 0 (5 bytes (0.00%) used)\n  - .RAMSECTION \"vars\" (5 bytes).\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("ROM: 0 bytes (0.00%) used.\nRAM: 5 bytes used.\n"), std::string::npos) << text;
}

TEST_F(UsageReport, LibraryWithoutBanks) {
  options.output_kind = OUTPUT_KIND_LIBRARY;
  // As SECTION_FREE the same 5 bytes count towards ROM, not RAM, so the summary reads 5 of total
  // 0.
  ram.kind = SECTION_FREE;
  ram.name = "code";
  const std::string text = report();
  EXPECT_NE(text.find(".SECTION \"code\" (5 bytes).\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ROM: 5 bytes (0.00%) used of total 0.\n"), std::string::npos) << text;
}

}  // namespace
