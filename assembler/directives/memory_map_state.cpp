// The slot table, the ROM banks and the current placement that the memory
// map, bank and origin directives set up.
#include <cstdlib>
#include <cstring>

#include "directives.h"

slot_record slots[MAX_SLOTS];  // by slot id; filled by .MEMORYMAP
int32_t slot_count = 0;
int32_t memory_map_defined = 0;

int32_t rom_bank_size = 0;
int32_t rom_bank_size_given = 0;
int32_t rom_banks = 0;
std::vector<bank_run> bank_runs;  // .ROMBANKS and .ROMBANKMAP make them
const bank_column bank_sizes(false);
const bank_column bank_starts(true);
int32_t rom_size = 0;
int32_t rom_banks_defined = 0;
int32_t rom_bank_map_given = 0;
zeroed_bytes rom_image;  // (re)made whenever the banks are defined or enlarged
zeroed_bytes rom_usage;
size_t rom_used_begin = 0;  // note_rom_use widens the range
size_t rom_used_end = 0;

int32_t current_bank = 0;
int32_t current_slot = 0;
int32_t current_base = -1;
int32_t emptyfill = 0;  // the fill byte of .EMPTYFILL
int32_t emptyfill_given = 0;

// Set by the .MEMORYMAP block; read by .BANK, .SECTION and .RAMSECTION.
int32_t slot_size_default = 0;
int32_t slot_size_given = 0;
int32_t default_slot = 0;
int32_t default_slot_given = 0;
int32_t default_section_slot = 0;
int32_t default_section_slot_given = 0;
int32_t default_ramsection_slot = 0;
int32_t default_ramsection_slot_given = 0;
int32_t background_loaded = 0;  // .BACKGROUND has filled rom_image

size_t bank_column::size() const {
  if (bank_runs.empty())
    return 0;
  const bank_run &last = bank_runs.back();
  return static_cast<size_t>(last.first_bank) + static_cast<size_t>(last.count);
}

int32_t bank_column::operator[](size_t bank) const {
  // the last run that starts at or before the bank
  size_t low = 0;
  size_t high = bank_runs.size();
  while (high - low > 1) {
    const size_t middle = (low + high) / 2;
    if (static_cast<size_t>(bank_runs[middle].first_bank) <= bank)
      low = middle;
    else
      high = middle;
  }
  const bank_run &run = bank_runs[low];
  if (!starts_)
    return run.size;
  return run.first_start + static_cast<int32_t>(bank - static_cast<size_t>(run.first_bank)) * run.size;
}

bool zeroed_bytes::allocate(size_t count) {
  release();
  bytes_ = static_cast<uint8_t *>(calloc(count > 0 ? count : 1, 1));
  if (bytes_ == nullptr)
    return false;
  size_ = count;
  return true;
}

void zeroed_bytes::release() {
  free(bytes_);
  bytes_ = nullptr;
  size_ = 0;
}

bool zeroed_bytes::assign(size_t count, uint8_t value) {
  if (!allocate(count))
    return false;
  if (value != 0)
    memset(bytes_, value, count);
  return true;
}

size_t zeroed_bytes::next_nonzero(size_t from, size_t end) const {
  if (end > size_)
    end = size_;
  while (from < end && (from % sizeof(uint64_t)) != 0) {
    if (bytes_[from] != 0)
      return from;
    from++;
  }
  while (from + sizeof(uint64_t) <= end) {
    uint64_t word;
    memcpy(&word, bytes_ + from, sizeof word);
    if (word != 0)
      break;
    from += sizeof(uint64_t);
  }
  while (from < end && bytes_[from] == 0)
    from++;
  return from < end ? from : end;
}

std::vector<int32_t> bank_column::listed() const {
  std::vector<int32_t> values;
  for (size_t bank = 0; bank < size(); bank++)
    values.push_back((*this)[bank]);
  return values;
}

void set_bank_layout(const std::vector<int32_t> &sizes) {
  bank_runs.clear();
  int32_t start = 0;
  for (size_t bank = 0; bank < sizes.size(); bank++) {
    if (!bank_runs.empty() && bank_runs.back().size == sizes[bank])
      bank_runs.back().count++;
    else
      bank_runs.push_back({static_cast<int32_t>(bank), 1, sizes[bank], start});
    start += sizes[bank];
  }
}
