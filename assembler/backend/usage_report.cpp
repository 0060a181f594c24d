// The ROM and RAM usage report that -v and -v2 print at the end of phase 4:
// per ROM bank, per RAM slot and bank and a summary for an object; the
// sections and a summary for a library.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"

namespace {

// Adds up how many ROM and RAM bytes the sections and the loose data take, and prints the result
// through console_print. print_usage_report picks the library or the object form. The object form
// first lists the banks in use, has count_bank measure each one, and prints details only at full
// verbosity, though the totals are gathered at both levels. The section list, the usage map and
// the bank tables are only read here. The one thing written is a work map as large as the usage
// map, which count_bank marks and object_report owns.
const char SEPARATOR[] = "-------------------------------------------------\n";
const char ROM_HEADER[] = "---                   ROM                     ---\n";
const char RAM_HEADER[] = "---                   RAM                     ---\n";
const char SUMMARY_HEADER[] = "---                 SUMMARY                   ---\n";
const char NO_RAM[] = "No .RAMSECTIONs were found, no information about RAM.\n";
// The mark of the work map (the usage map itself holds 0, 1 and 2).
constexpr uint8_t MARKED = 3;

bool detail() { return options.verbosity >= VERBOSITY_FULL; }

void header_block(const char *header) {
  console_print(1, "%s", SEPARATOR);
  console_print(1, "%s", header);
  console_print(1, "%s", SEPARATOR);
}

// Single precision, as the report always printed it; a total of 0 (a
// library without banks, a RAM slot of size 0) is 0 per cent.
double percentage(int64_t used, int64_t total) {
  if (total == 0)
    return 0.0;
  // The share is taken in float before scaling and then widened for printf: 3000 of 16384 bytes
  // gives 18.31 per cent.
  const float share = static_cast<float>(used) / static_cast<float>(total) * 100.0f;
  return static_cast<double>(share);
}

// These kinds go into the RAM total and never into a ROM bank's count, even though their bank
// number can equal that of a ROM bank.
bool is_ram(int32_t kind) {
  return kind == SECTION_RAM_FREE || kind == SECTION_RAM_FORCE || kind == SECTION_RAM_SEMIFREE ||
         kind == SECTION_RAM_SEMISUBFREE;
}

// count_bank skips these kinds, so object_report totals them apart and gives them a line of their
// own.
bool has_linker_bank(int32_t kind) { return kind == SECTION_SUPERFREE || kind == SECTION_SEMISUPERFREE; }

// Counted whole in their bank.
bool counted_whole(int32_t kind) {
  // Such a section adds its data_size once, without a look at single bytes. FORCE and OVERWRITE
  // are left out because they can share addresses with other data and need the work map.
  return kind == SECTION_FREE || kind == SECTION_SEMIFREE || kind == SECTION_ABSOLUTE || kind == SECTION_SEMISUBFREE;
}

// Listed under their bank.
bool listed_in_bank(int32_t kind) { return counted_whole(kind) || kind == SECTION_FORCE || kind == SECTION_OVERWRITE; }

// Sections that phase 3 discarded are in no output and use nothing.
bool counts(const section_record *s) { return s->alive != 0; }

// The bank's used bytes are outside + sections. overlaps is kept apart so that no address is
// counted twice in that sum.
struct bank_count {
  int64_t outside = 0;
  int64_t sections = 0;
  // OVERWRITE bytes that landed on something already there, or outside the bank.
  int64_t overlaps = 0;
};

// work marks the bytes that FORCE and OVERWRITE sections take; it starts
// empty, the data outside sections is read from the usage map itself.
bank_count count_bank(int32_t bank, zeroed_bytes &work) {
  bank_count count;
  const size_t start = static_cast<size_t>(bank_starts[static_cast<size_t>(bank)]);
  const int32_t size = bank_sizes[static_cast<size_t>(bank)];
  // A bank of negative size is treated as empty, so end never falls before start.
  const size_t end = start + static_cast<size_t>(size > 0 ? size : 0);
  // next_nonzero jumps over the unused stretches, which keeps large, nearly empty banks cheap. A
  // result that reaches end stops the loop.
  for (size_t at = rom_usage.next_nonzero(start, end); at < end; at = rom_usage.next_nonzero(at + 1, end))
    count.outside++;
  for (const section_record *s = sections_first; s != nullptr; s = s->next)
    if (counts(s) && s->bank == bank && counted_whole(s->kind))
      count.sections += s->data_size;
  // FORCE bytes take their place first; OVERWRITE bytes count only where
  // nothing is yet.
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s) || s->bank != bank || s->kind != SECTION_FORCE)
      continue;
    // The size is added whole, while the marks below are clipped to the bank so that they stay
    // inside the work map.
    count.sections += s->data_size;
    for (int32_t i = 0; i < s->data_size; i++) {
      // The sum is made in 64 bits, because a start address near the top of the 32-bit range plus
      // i could overflow.
      const int64_t at = static_cast<int64_t>(s->start_address) + i;
      if (at >= 0 && at < size)
        work[start + static_cast<size_t>(at)] = MARKED;
    }
  }
  // This pass must come after the FORCE pass, whose marks it tests. With FORCE at $10-$13 and a
  // 4-byte OVERWRITE at $12, bytes $12 and $13 are overlaps and $14 and $15 are new: sections
  // becomes 4 + 2 = 6 and overlaps 2.
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s) || s->bank != bank || s->kind != SECTION_OVERWRITE)
      continue;
    for (int32_t i = 0; i < s->data_size; i++) {
      const int64_t at = static_cast<int64_t>(s->start_address) + i;
      // The range tests stand first because the two map lookups after them are only valid for an
      // address inside the bank.
      if (at < 0 || at >= size || work[start + static_cast<size_t>(at)] != 0 ||
          rom_usage[start + static_cast<size_t>(at)] != 0) {
        count.overlaps++;
        continue;
      }
      count.sections++;
      // Marking the byte makes a later OVERWRITE section at the same address count as an overlap
      // instead of as new use.
      work[start + static_cast<size_t>(at)] = MARKED;
    }
  }
  return count;
}

// Prints each unbroken run of bytes that the usage map shows as used, with addresses relative to
// the start of the bank. If bytes 0-2 and 8 are used, it prints $0-$2 (3 bytes) and $8-$8 (1
// byte).
void print_used_runs(int32_t bank) {
  const size_t start = static_cast<size_t>(bank_starts[static_cast<size_t>(bank)]);
  const int32_t size = bank_sizes[static_cast<size_t>(bank)];
  bool any = false;
  const size_t bank_end = start + static_cast<size_t>(size > 0 ? size : 0);
  for (int32_t i = 0; i < size;) {
    // When nothing more is used, the search ends at bank_end, which makes i equal to size and
    // leaves the loop.
    i = static_cast<int32_t>(rom_usage.next_nonzero(start + static_cast<size_t>(i), bank_end) - start);
    if (i >= size)
      break;
    int32_t end = i;
    // end + 1 is tested against size first, so a run stops at the bank's edge even when the next
    // bank starts with used bytes.
    while (end + 1 < size && rom_usage[start + static_cast<size_t>(end) + 1] != 0)
      end++;
    console_print(1, "    - Used space at $%.8x-$%.8x (%d bytes).\n", static_cast<unsigned>(i),
                  static_cast<unsigned>(end), end - i + 1);
    any = true;
    i = end + 1;
  }
  if (!any)
    console_print(1, "    - No data outside .SECTIONs.\n");
}

void print_bank_sections(int32_t bank) {
  bool any = false;
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s) || s->bank != bank || !listed_in_bank(s->kind))
      continue;
    // The full data_size is shown, also for OVERWRITE sections that partly overlap other data.
    console_print(1, "    - .SECTION \"%s\" (%d bytes).\n", s->name.c_str(), s->data_size);
    any = true;
  }
  if (!any)
    console_print(1, "    - No .SECTIONs found.\n");
}

// Gives "3" for a slot without a name and "3 (NAME)" for one that has one.
std::string slot_label(int32_t slot) {
  std::string label = std::to_string(slot);
  if (!slots[slot].name.empty())
    label += " (" + slots[slot].name + ")";
  return label;
}

void print_ram_detail() {
  for (int32_t slot = 0; slot < MAX_SLOTS; slot++) {
    for (int32_t bank = 0; bank < 256; bank++) {
      int64_t bytes = 0;
      for (const section_record *s = sections_first; s != nullptr; s = s->next)
        if (counts(s) && is_ram(s->kind) && s->slot == slot && s->bank == bank)
          bytes += s->data_size;
      // Most slot and bank pairs hold nothing; skipping them here also keeps RAM sections of 0
      // bytes from producing a heading.
      if (bytes <= 0)
        continue;
      console_print(1, "RAM slot %s bank %d (%d bytes (%.2f%%) used)\n", slot_label(slot).c_str(), bank,
                    static_cast<int32_t>(bytes), percentage(bytes, slots[slot].size));
      for (const section_record *s = sections_first; s != nullptr; s = s->next)
        if (counts(s) && is_ram(s->kind) && s->slot == slot && s->bank == bank)
          console_print(1, "  - .RAMSECTION \"%s\" (%d bytes).\n", s->name.c_str(), s->data_size);
    }
  }
}

// The bank that holds a ROM address: the last one that starts at or before
// it (banks of size 0 start where the next one does).
int32_t bank_of_address(size_t address, int32_t banks) {
  // banks must be at least 1, which banks_in_use checks before it calls. With starts 0, $4000 and
  // $8000, address $5000 first tries bank 1 and keeps it, then tries bank 2 and drops it, and the
  // answer is 1.
  int32_t low = 0, high = banks - 1;
  while (low < high) {
    // The middle is rounded up. Rounded down, low = 0 and high = 1 would give middle = 0, and low
    // = middle would repeat forever.
    const int32_t middle = low + (high - low + 1) / 2;
    if (static_cast<size_t>(bank_starts[static_cast<size_t>(middle)]) <= address)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

// The banks that hold data outside sections or a section, in bank order:
// the others use nothing, and a ROM may have two thousand million of them.
std::vector<int32_t> banks_in_use(int32_t banks) {
  std::vector<int32_t> list;
  if (banks <= 0)
    return list;
  // The kind is not looked at, so a RAM section can bring in a ROM bank that turns out to be
  // empty; object_report drops such a bank when its used count is 0.
  for (const section_record *s = sections_first; s != nullptr; s = s->next)
    if (counts(s) && s->bank >= 0 && s->bank < banks)
      list.push_back(s->bank);
  // The search covers only the range recorded as used, cut to the size of the map.
  const size_t end = std::min(rom_used_end, rom_usage.size());
  for (size_t at = rom_usage.next_nonzero(rom_used_begin, end); at < end;) {
    const int32_t bank = bank_of_address(at, banks);
    list.push_back(bank);
    const size_t bank_end = static_cast<size_t>(bank_starts[static_cast<size_t>(bank)]) +
                            static_cast<size_t>(bank_sizes[static_cast<size_t>(bank)]);
    // One used byte is enough to list a bank, so the search goes on at the bank's end. at + 1
    // guarantees progress when that end is not beyond at.
    at = rom_usage.next_nonzero(std::max(bank_end, at + 1), end);
  }
  // A bank is pushed once per section and once more for its loose data. unique only removes equal
  // neighbours, so the sort must come first; it also gives the printing order.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

int object_report() {
  zeroed_bytes work;
  // count_bank uses the same offsets in work as in rom_usage, so the two need the same size.
  if (!work.allocate(rom_usage.size())) {
    console_print(0, "INTERNAL_PHASE_2: Out of memory while allocating ROM bank usage table.\n");
    return FAILED;
  }

  int64_t ram_total = 0;
  int64_t free_total = 0;
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s))
      continue;
    if (is_ram(s->kind))
      ram_total += s->data_size;
    else if (has_linker_bank(s->kind))
      free_total += s->data_size;
  }

  if (detail())
    header_block(ROM_HEADER);
  int64_t rom_used = 0;
  int64_t rom_total = 0;
  // Both tables are indexed by bank number, so the shorter one sets the limit.
  const int32_t banks =
      static_cast<int32_t>(bank_sizes.size() < bank_starts.size() ? bank_sizes.size() : bank_starts.size());
  // The end of the last bank is the size of the ROM: two banks of $4000 starting at 0 and $4000
  // give $4000 + $4000 = 32768 bytes.
  if (banks > 0)
    rom_total =
        static_cast<int64_t>(bank_starts[static_cast<size_t>(banks - 1)]) + bank_sizes[static_cast<size_t>(banks - 1)];
  for (int32_t bank : banks_in_use(banks)) {
    const bank_count count = count_bank(bank, work);
    const int64_t used = count.outside + count.sections;
    // Added before the verbosity test, because the summary needs the total even when no bank is
    // printed.
    rom_used += used;
    if (used == 0 || !detail())
      continue;
    console_print(1, "ROM bank %d (%d bytes (%.2f%%) used)\n", bank, static_cast<int32_t>(used),
                  percentage(used, bank_sizes[static_cast<size_t>(bank)]));
    console_print(1, "  - Outside .SECTIONs (%d bytes)\n", static_cast<int32_t>(count.outside));
    print_used_runs(bank);
    // The overlaps are added back so that this figure matches the full sizes that
    // print_bank_sections lists below it. It can therefore exceed the section bytes in the bank's
    // used count.
    console_print(1, "  - Sections (%d bytes)\n", static_cast<int32_t>(count.sections + count.overlaps));
    print_bank_sections(bank);
  }
  work.release();

  if (detail()) {
    if (free_total > 0) {
      console_print(1, "ROM .SECTIONs with linker-assigned banks (%d bytes)\n", static_cast<int32_t>(free_total));
      for (const section_record *s = sections_first; s != nullptr; s = s->next)
        if (counts(s) && has_linker_bank(s->kind))
          console_print(1, "  - .SECTION \"%s\" (%d bytes).\n", s->name.c_str(), s->data_size);
    }
    header_block(RAM_HEADER);
    if (ram_total != 0)
      print_ram_detail();
    else
      console_print(1, "%s", NO_RAM);
    header_block(SUMMARY_HEADER);
  }

  console_print(1, "ROM: %d bytes (%.2f%%) used.\n", static_cast<int32_t>(rom_used), percentage(rom_used, rom_total));
  if (free_total > 0)
    console_print(1, "ROM .SECTIONs with linker-assigned banks: %d bytes.\n", static_cast<int32_t>(free_total));
  if (ram_total != 0)
    console_print(1, "RAM: %d bytes used.\n", static_cast<int32_t>(ram_total));
  else
    console_print(1, "RAM: %s", NO_RAM);
  return SUCCEEDED;
}

// Wider than listed_in_bank: a library lists sections without grouping them by bank, so those
// still waiting for one belong in the same list.
bool listed_in_library(int32_t kind) { return listed_in_bank(kind) || has_linker_bank(kind); }

int library_report() {
  int64_t rom_total = 0;
  // Each run stands for count banks of one size. The product is made in 64 bits, since 65536 banks
  // of 32768 bytes already pass the 32-bit range.
  for (const bank_run &run : bank_runs)
    rom_total += static_cast<int64_t>(run.count) * run.size;
  int64_t rom_bytes = 0;
  int64_t ram_bytes = 0;
  // A flag rather than a test of the sum, so that a RAM section of 0 bytes still counts as found.
  bool any_ram = false;
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s))
      continue;
    if (is_ram(s->kind)) {
      ram_bytes += s->data_size;
      any_ram = true;
    } else if (s->kind != SECTION_HEADER) {
      // Full sizes are added and no usage map is consulted, so overlaps between sections are not
      // taken off here.
      rom_bytes += s->data_size;
    }
  }

  header_block(ROM_HEADER);
  for (const section_record *s = sections_first; s != nullptr; s = s->next)
    if (counts(s) && listed_in_library(s->kind))
      console_print(1, ".SECTION \"%s\" (%d bytes).\n", s->name.c_str(), s->data_size);
  header_block(RAM_HEADER);
  if (any_ram) {
    for (const section_record *s = sections_first; s != nullptr; s = s->next)
      if (counts(s) && is_ram(s->kind))
        console_print(1, ".RAMSECTION \"%s\" (%d bytes).\n", s->name.c_str(), s->data_size);
  } else {
    console_print(1, "%s", NO_RAM);
  }
  header_block(SUMMARY_HEADER);
  console_print(1, "ROM: %d bytes (%.2f%%) used of total %d.\n", static_cast<int32_t>(rom_bytes),
                percentage(rom_bytes, rom_total), static_cast<int32_t>(rom_total));
  if (any_ram)
    console_print(1, "RAM: %d bytes used.\n", static_cast<int32_t>(ram_bytes));
  else
    console_print(1, "RAM: %s", NO_RAM);
  return SUCCEEDED;
}

}  // namespace

int print_usage_report() {
  // Both streams are emptied before and after the report, so that buffered messages from other
  // steps do not end up in the middle of it.
  std::fflush(stderr);
  std::fflush(stdout);
  // Only the object form can fail, when its work map cannot be allocated; that result goes back to
  // the caller.
  const int result = options.output_kind == OUTPUT_KIND_LIBRARY ? library_report() : object_report();
  std::fflush(stderr);
  std::fflush(stdout);
  return result;
}
