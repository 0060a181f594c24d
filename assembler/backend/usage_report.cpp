// The ROM and RAM usage report that -v and -v2 print at the end of phase 4:
// per ROM bank, per RAM slot and bank and a summary for an object; the
// sections and a summary for a library.
#include <cstdio>
#include <new>
#include <string>

#include "backend.h"
#include "directives.h"
#include "driver.h"

namespace {

constexpr int DETAIL_VERBOSITY = 100;
const char SEPARATOR[] = "-------------------------------------------------\n";
const char ROM_HEADER[] = "---                   ROM                     ---\n";
const char RAM_HEADER[] = "---                   RAM                     ---\n";
const char SUMMARY_HEADER[] = "---                 SUMMARY                   ---\n";
const char NO_RAM[] = "No .RAMSECTIONs were found, no information about RAM.\n";
// Marks of the work map beside the usage map's own 0, 1 and 2.
constexpr uint8_t MARKED = 3;

bool detail() { return verbosity >= DETAIL_VERBOSITY; }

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
  const float share = static_cast<float>(used) / static_cast<float>(total) * 100.0f;
  return static_cast<double>(share);
}

bool is_ram(int32_t kind) {
  return kind == SECTION_RAM_FREE || kind == SECTION_RAM_FORCE || kind == SECTION_RAM_SEMIFREE ||
         kind == SECTION_RAM_SEMISUBFREE;
}

bool has_linker_bank(int32_t kind) { return kind == SECTION_SUPERFREE || kind == SECTION_SEMISUPERFREE; }

// Counted whole in their bank.
bool counted_whole(int32_t kind) {
  return kind == SECTION_FREE || kind == SECTION_SEMIFREE || kind == SECTION_ABSOLUTE || kind == SECTION_SEMISUBFREE;
}

// Listed under their bank.
bool listed_in_bank(int32_t kind) {
  return counted_whole(kind) || kind == SECTION_FORCE || kind == SECTION_OVERWRITE;
}

// Sections that phase 3 discarded are in no output and use nothing.
bool counts(const section_record *s) { return s->alive != 0; }

struct bank_count {
  int64_t outside = 0;
  int64_t sections = 0;
  int64_t overlaps = 0;
};

bank_count count_bank(int32_t bank, uint8_t *work) {
  bank_count count;
  const size_t start = static_cast<size_t>(bank_starts[static_cast<size_t>(bank)]);
  const int32_t size = bank_sizes[static_cast<size_t>(bank)];
  for (int32_t i = 0; i < size; i++)
    if (rom_usage[start + static_cast<size_t>(i)] != 0)
      count.outside++;
  for (const section_record *s = sections_first; s != nullptr; s = s->next)
    if (counts(s) && s->bank == bank && counted_whole(s->kind))
      count.sections += s->data_size;
  // FORCE bytes take their place first; OVERWRITE bytes count only where
  // nothing is yet.
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s) || s->bank != bank || s->kind != SECTION_FORCE)
      continue;
    count.sections += s->data_size;
    for (int32_t i = 0; i < s->data_size; i++) {
      const int64_t at = static_cast<int64_t>(s->start_address) + i;
      if (at >= 0 && at < size)
        work[start + static_cast<size_t>(at)] = MARKED;
    }
  }
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s) || s->bank != bank || s->kind != SECTION_OVERWRITE)
      continue;
    for (int32_t i = 0; i < s->data_size; i++) {
      const int64_t at = static_cast<int64_t>(s->start_address) + i;
      if (at < 0 || at >= size || work[start + static_cast<size_t>(at)] != 0) {
        count.overlaps++;
        continue;
      }
      count.sections++;
      work[start + static_cast<size_t>(at)] = MARKED;
    }
  }
  return count;
}

void print_used_runs(int32_t bank) {
  const size_t start = static_cast<size_t>(bank_starts[static_cast<size_t>(bank)]);
  const int32_t size = bank_sizes[static_cast<size_t>(bank)];
  bool any = false;
  for (int32_t i = 0; i < size;) {
    if (rom_usage[start + static_cast<size_t>(i)] == 0) {
      i++;
      continue;
    }
    int32_t end = i;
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
    console_print(1, "    - .SECTION \"%s\" (%d bytes).\n", s->name.c_str(), s->data_size);
    any = true;
  }
  if (!any)
    console_print(1, "    - No .SECTIONs found.\n");
}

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

int object_report() {
  uint8_t *work = new (std::nothrow) uint8_t[rom_usage.size() > 0 ? rom_usage.size() : 1];
  if (work == nullptr) {
    console_print(0, "INTERNAL_PHASE_2: Out of memory while allocating ROM bank usage table.\n");
    return FAILED;
  }
  for (size_t i = 0; i < rom_usage.size(); i++)
    work[i] = rom_usage[i];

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
  const int32_t banks = static_cast<int32_t>(bank_sizes.size() < bank_starts.size() ? bank_sizes.size()
                                                                                    : bank_starts.size());
  for (int32_t bank = 0; bank < banks; bank++) {
    const bank_count count = count_bank(bank, work);
    const int64_t used = count.outside + count.sections;
    rom_used += used;
    rom_total += bank_sizes[static_cast<size_t>(bank)];
    if (used == 0 || !detail())
      continue;
    console_print(1, "ROM bank %d (%d bytes (%.2f%%) used)\n", bank, static_cast<int32_t>(used),
                  percentage(used, bank_sizes[static_cast<size_t>(bank)]));
    console_print(1, "  - Outside .SECTIONs (%d bytes)\n", static_cast<int32_t>(count.outside));
    print_used_runs(bank);
    console_print(1, "  - Sections (%d bytes)\n", static_cast<int32_t>(count.sections + count.overlaps));
    print_bank_sections(bank);
  }
  delete[] work;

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

bool listed_in_library(int32_t kind) { return listed_in_bank(kind) || has_linker_bank(kind); }

int library_report() {
  int64_t rom_total = 0;
  for (const bank_run &run : bank_runs)
    rom_total += static_cast<int64_t>(run.count) * run.size;
  int64_t rom_bytes = 0;
  int64_t ram_bytes = 0;
  bool any_ram = false;
  for (const section_record *s = sections_first; s != nullptr; s = s->next) {
    if (!counts(s))
      continue;
    if (is_ram(s->kind)) {
      ram_bytes += s->data_size;
      any_ram = true;
    } else if (s->kind != SECTION_HEADER) {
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
  std::fflush(stderr);
  std::fflush(stdout);
  const int result = output_kind == OUTPUT_KIND_LIBRARY ? library_report() : object_report();
  std::fflush(stderr);
  std::fflush(stdout);
  return result;
}
