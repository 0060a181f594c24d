// The memory map, the ROM banks, origins and the background image: what the
// directives leave in the tables and in the data stream.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "directives_fixture.h"

namespace {

using MemoryMapTest = DirectiveTest;

// Slot 0 gives its own size, slot 1 spells out START, SIZE and NAME, and slots 2 and 3 leave the
// size out, so they take the $1000 of SLOTSIZE. Slot 2 starts at address 1 so that this address
// collides with the number of slot 1 in the lookup test.
const char *const MAP =
    ".MEMORYMAP\n"
    "SLOTSIZE $1000\n"
    "DEFAULTSLOT 1\n"
    "SLOT 0 $0000 $2000\n"
    "SLOT 1 START $4000 SIZE $1000 NAME \"ROM\"\n"
    "SLOT 2 $1 \"low\"\n"
    "SLOT 3 $8000\n"
    ".ENDME\n";

TEST_F(MemoryMapTest, SlotLinesInEveryForm) {
  ASSERT_EQ(run(MAP), SUCCEEDED) << messages;
  EXPECT_EQ(messages, "");
  EXPECT_EQ(memory_map_defined, 1);
  EXPECT_EQ(slot_count, 4);
  struct expected_slot {
    const char *name;
    int32_t start;
    int32_t size;
  };
  // A slot without a name is kept with an empty one.
  const expected_slot expected[] = {{"", 0, 0x2000}, {"ROM", 0x4000, 0x1000}, {"low", 1, 0x1000}, {"", 0x8000, 0x1000}};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slots[i].name, expected[i].name);
    EXPECT_EQ(slots[i].start, expected[i].start);
    EXPECT_EQ(slots[i].size, expected[i].size);
  }
  // the line count stays right through the block
  EXPECT_EQ(lines_counted(), 11);
}

// One lookup: number goes in, and slot is the index expected back. Rows that fail put 0 in slot,
// which is not compared. Messages are compared on success too, since a lookup can warn and still
// succeed.
struct lookup_case {
  int32_t number;
  int result;
  int32_t slot;
  const char *messages;
};

TEST_F(MemoryMapTest, SlotLookupByNumberAndAddress) {
  const lookup_case cases[] = {
      {0, SUCCEEDED, 0, ""},
      {3, SUCCEEDED, 3, ""},
      // a slot number that is also another slot's start address
      {1, SUCCEEDED, 1,
       "WARNING: There is a SLOT number 1, but there also is a SLOT (with ID 2) with starting address 1 ($1)... Using "
       "SLOT 1.\n"},
      {0x4000, SUCCEEDED, 1, ""},
      {0x8000, SUCCEEDED, 3, ""},
      {0x4001, FAILED, 0, "DIRECTIVE_ERROR: Cannot find SLOT 16385.\n"},
      {-1, FAILED, 0, ""},
  };
  ASSERT_EQ(run(MAP), SUCCEEDED) << messages;
  for (const lookup_case &c : cases) {
    SCOPED_TRACE(c.number);
    // The lookup takes the number and returns the slot index through the same variable, so it
    // works on a copy: $4000 goes in and 1 comes out.
    int32_t n = c.number;
    captured_stream errors(2);
    EXPECT_EQ(slot_lookup_by_number(&n), c.result);
    EXPECT_EQ(errors.text(), c.messages);
    if (c.result == SUCCEEDED) {
      EXPECT_EQ(n, c.slot);
    }
  }
  int32_t id = -1;
  EXPECT_EQ(slot_lookup_by_name("low", &id), SUCCEEDED);
  EXPECT_EQ(id, 2);
  captured_stream errors(2);
  // Names match by exact case: the slot is called "ROM", so "rom" is not found.
  EXPECT_EQ(slot_lookup_by_name("rom", &id), FAILED);
  EXPECT_EQ(errors.text(), "DIRECTIVE_ERROR: Cannot find SLOT \"rom\".\n");
}

TEST_F(MemoryMapTest, BanksOfDifferentSizesFromARomBankMap) {
  // Each bank starts where the one before it ends: sizes $2000, $1000 and $1000 give starts 0,
  // $2000 and $3000 and a ROM of $4000 bytes.
  ASSERT_EQ(run(".ROMBANKMAP\nBANKSTOTAL 3\nBANKSIZE $2000\nBANKS 1\nBANKSIZE $1000\nBANKS 2\n.ENDRO"), SUCCEEDED)
      << messages;
  EXPECT_EQ(rom_banks, 3);
  EXPECT_EQ(bank_sizes.listed(), (std::vector<int32_t>{0x2000, 0x1000, 0x1000}));
  EXPECT_EQ(bank_starts.listed(), (std::vector<int32_t>{0, 0x2000, 0x3000}));
  EXPECT_EQ(rom_size, 0x4000);
  EXPECT_EQ(rom_image.size(), 0x4000u);
  EXPECT_EQ(rom_usage.size(), 0x4000u);
  EXPECT_EQ(rom_bank_map_given, 1);
  // A map that agrees and adds a bank upgrades; one that disagrees fails.
  ASSERT_EQ(run(".ROMBANKMAP\nBANKSTOTAL 4\nBANKSIZE $2000\nBANKS 1\nBANKSIZE $1000\nBANKS 3\n.ENDRO"), SUCCEEDED);
  // The tables last from one run to the next within a test, while messages holds the output of the
  // latest run only. The fourth bank starts at the old end, $4000, and brings the ROM to $5000.
  EXPECT_EQ(messages, "WARNING: Upgrading from 3 to 4 ROM banks.\n");
  EXPECT_EQ(rom_size, 0x5000);
  EXPECT_EQ(bank_starts.back(), 0x4000);
  // The bank count agrees here, but the first bank is $1000 instead of $2000. The refusal leaves
  // the four banks in place.
  EXPECT_EQ(run(".ROMBANKMAP\nBANKSTOTAL 4\nBANKSIZE $1000\nBANKS 4\n.ENDRO"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: The old and the new ROMBANKMAPs don't match.\n");
  EXPECT_EQ(rom_banks, 4);
}

TEST_F(MemoryMapTest, RomBanksKeepOrUpgrade) {
  // Asking for fewer banks than there are is accepted silently and changes nothing: 8 stays after
  // .ROMBANKS 4.
  ASSERT_EQ(run(".ROMBANKSIZE $400\n.BANKSIZE $400\n.ROMBANKS 8\n.ROMBANKS 4"), SUCCEEDED) << messages;
  EXPECT_EQ(messages, "");
  EXPECT_EQ(rom_banks, 8);
  EXPECT_EQ(rom_size, 8 * 0x400);
  // A mark in the old image, to show below that the upgrade does not carry contents over.
  rom_image[5] = 7;
  ASSERT_EQ(run(".ROMBANKS 16"), SUCCEEDED);
  EXPECT_EQ(messages, "WARNING: Upgrading from 8 to 16 ROM banks.\n");
  EXPECT_EQ(rom_banks, 16);
  EXPECT_EQ(rom_size, 16 * 0x400);
  EXPECT_EQ(bank_starts[15], 15 * 0x400);
  // the buffers are made anew
  EXPECT_EQ(rom_image[5], 0);
}

struct stream_case {
  const char *text;
  const char *stream;  // the commands after the setup's
};

// A map with slots of $1000 and $2000 bytes over four banks of $1000.
const char *const SETUP =
    ".MEMORYMAP\nDEFAULTSLOT 0\nSLOT 0 $1000 $1000 \"ROM\"\nSLOT 1 $8000 $2000\n.ENDME\n"
    ".ROMBANKSIZE $1000\n.ROMBANKS 4\n";

TEST_F(MemoryMapTest, PlacementCommands) {
  const stream_case cases[] = {
      {".BANK 2", "B2 0 "},
      {".BANK 3 SLOT 1", "B3 1 "},
      {".BANK 0 SLOT \"ROM\"", "B0 0 "},
      {".BANK 1 SLOT $8000", "B1 1 "},
      {".BANK 1\n.SLOT 1", "B1 0 k1 B1 1 "},
      {".ORG $100", "O256 "},
      {".ORGA $1010", "O16 "},
      // the address just past the slot is accepted
      {".ORGA $2000", "O4096 "},
      {".BASE 3", "b3 "},
  };
  for (const stream_case &c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts from fresh tables, so the bank, slot or base chosen by one row cannot leak
    // into the next.
    SetUp();
    ASSERT_EQ(run(SETUP), SUCCEEDED) << messages;
    // Drops what the setup wrote, so the case's own commands come first in the stream.
    data_stream.clear();
    EXPECT_EQ(run(c.text), SUCCEEDED) << messages;
    // Only the beginning is compared; line marks and anything else after the expected commands are
    // ignored. .ORGA is written relative to its slot: $1010 in the slot at $1000 becomes O16.
    // .SLOT writes the current bank again with the new slot, hence the second B1.
    EXPECT_EQ(stream_text().substr(0, std::string(c.stream).size()), c.stream);
    TearDown();
  }
}

TEST_F(MemoryMapTest, BankAndSlotBecomeCurrent) {
  ASSERT_EQ(run(SETUP), SUCCEEDED) << messages;
  ASSERT_EQ(run(".BANK 3 SLOT 1\n.BASE 5"), SUCCEEDED);
  EXPECT_EQ(messages, "WARNING: SLOT 1's size 8192 > BANK 3's size 4096, but the bank fits inside.\n");
  EXPECT_EQ(current_bank, 3);
  EXPECT_EQ(current_slot, 1);
  EXPECT_EQ(current_base, 5);
  // Changing the slot alone keeps the bank chosen before.
  ASSERT_EQ(run(".SLOT 0"), SUCCEEDED);
  EXPECT_EQ(current_bank, 3);
  EXPECT_EQ(current_slot, 0);
}

// $FFFFFFFF is -1 as a 32-bit value.
TEST_F(MemoryMapTest, EmptyfillKeepsItsFirstValue) {
  ASSERT_EQ(run(".EMPTYFILL 255\n.EMPTYFILL 255"), SUCCEEDED) << messages;
  EXPECT_EQ(emptyfill, 255);
  // -1 is the same byte written another way, and still another value
  EXPECT_EQ(run(".EMPTYFILL $FFFFFFFF"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: .EMPTYFILL was defined for the second time.\n");
  // The first value would refuse any other, so the fill byte has to be unset before -1 can be
  // tried as a first definition. It is stored as its low byte, 255.
  SetUp();
  ASSERT_EQ(run(".EMPTYFILL $FFFFFFFF"), SUCCEEDED) << messages;
  EXPECT_EQ(emptyfill, 255);
  // The range is checked before the repeat: a value is already set, yet the message is about the 8
  // bits.
  EXPECT_EQ(run(".EMPTYFILL 256"), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: .EMPTYFILL needs a 8-bit value, got 256.\n");
}

// Adds a temporary file of 300 bytes to the memory map fixture, for use as a background image.
class BackgroundTest : public MemoryMapTest {
 protected:
  void SetUp() override {
    MemoryMapTest::SetUp();
    // mkstemp writes the final name over the X characters, so this must be a writable array.
    char name[] = "/tmp/zeb_backgroundXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    file_name = name;
    // Byte i holds i + 1 modulo 256, so a position can be told from its value; 300 bytes are more
    // than one bank of $100 and fewer than two of $200.
    std::vector<unsigned char> bytes(300);
    for (size_t i = 0; i < bytes.size(); i++)
      bytes[i] = static_cast<unsigned char>(i + 1);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), 300);
    close(fd);
  }
  void TearDown() override {
    std::remove(file_name.c_str());
    MemoryMapTest::TearDown();
  }
  std::string file_name;
};

TEST_F(BackgroundTest, LoadsTheFileAndUnbackgroundClearsRanges) {
  ASSERT_EQ(run(".MEMORYMAP\nDEFAULTSLOT 0\nSLOT 0 0 $400\n.ENDME\n.ROMBANKSIZE $200\n.ROMBANKS 2\n.BACKGROUND \"" +
                file_name + "\""),
            SUCCEEDED)
      << messages;
  EXPECT_EQ(background_loaded, 1);
  EXPECT_EQ(rom_image[0], 1);
  EXPECT_EQ(rom_image[299], 44);  // 300 & 0xff
  EXPECT_EQ(rom_image[300], 0);
  // Bytes that came from the background carry usage 2; the rest of the ROM stays at 0.
  EXPECT_EQ(rom_usage[299], 2);
  EXPECT_EQ(rom_usage[300], 0);

  // Both ends belong to the range: 10 to 19 are cleared, while 9 and 20 keep their values 10 and
  // 21.
  ASSERT_EQ(run(".UNBACKGROUND 10, 19"), SUCCEEDED);
  EXPECT_EQ(rom_image[9], 10);
  EXPECT_EQ(rom_image[10], 0);
  EXPECT_EQ(rom_image[19], 0);
  EXPECT_EQ(rom_usage[19], 0);
  EXPECT_EQ(rom_image[20], 21);
  EXPECT_EQ(rom_usage[20], 2);

  // an end past the ROM is cut to its last byte
  ASSERT_EQ(run(".UNBACKGROUND 200 $20000"), SUCCEEDED);
  EXPECT_EQ(
      messages,
      "WARNING: The block's ending address $20000 is beyond the ROM's ending address $3ff. Using the ROM's ending "
      "address instead.\n");
  EXPECT_EQ(rom_image[199], 200);
  EXPECT_EQ(rom_usage[200], 0);
  EXPECT_EQ(rom_usage[299], 0);

  // Clearing ranges does not make room for another background; the one loaded still counts.
  EXPECT_EQ(run(".BACKGROUND \"" + file_name + "\""), FAILED);
  EXPECT_EQ(messages, "DIRECTIVE_ERROR: Only one .BACKGROUND can be specified.\n");
}

TEST_F(BackgroundTest, RefusesAFileLargerThanTheRom) {
  EXPECT_EQ(run(".MEMORYMAP\nDEFAULTSLOT 0\nSLOT 0 0 $400\n.ENDME\n.ROMBANKSIZE $100\n.ROMBANKS 1\n.BACKGROUND \"" +
                file_name + "\""),
            FAILED);
  EXPECT_EQ(messages,
            "DIRECTIVE_ERROR: .BACKGROUND file \"" + file_name + "\" size (300) is larger than ROM size (256).\n");
  // A refused file does not count as the loaded background.
  EXPECT_EQ(background_loaded, 0);
}

}  // namespace
