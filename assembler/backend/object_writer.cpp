// The object file (-o): everything phase 4 could not finish, for the linker.
#include <algorithm>
#include <cstring>

#include "backend.h"
#include "directives.h"
#include "driver.h"

namespace {

void put_header(output_bytes &out) {
  put_text(out, "ZEBo");
  put_byte(out, emptyfill);
  put_byte(out, 0);
  put_byte(out, 0x80);  // multi-byte values are big-endian
  put_byte(out, 32);
  for (int i = 0; i < 8; i++)
    put_byte(out, 0);

  put_int32(out, rom_banks);
  put_byte(out, rom_bank_map_given ? 1 : 0);
  if (rom_bank_map_given) {
    // The file always gets rom_banks sizes, even when bank_sizes is shorter: with 4 banks and 3
    // known sizes, the fourth goes out as 0.
    for (int32_t bank = 0; bank < rom_banks; bank++)
      put_int32(out, bank < static_cast<int32_t>(bank_sizes.size()) ? bank_sizes[bank] : 0);
  } else {
    put_int32(out, rom_bank_size);
  }

  // Every defined slot has a record, also one of size 0, so that the
  // records agree with the count and slot numbers stay in step.
  put_byte(out, slot_count);
  for (int32_t id = 0; id < slot_count && id < MAX_SLOTS; id++) {
    put_int32(out, slots[id].start);
    put_int32(out, slots[id].size);
    put_string(out, slots[id].name.c_str());
  }
}

// One label or reference record, gathered on the stack and appended to the
// file in one step: the files hold one record per label and per reference,
// so per-field appends dominate the writer. A name too long for the room
// goes out on its own first.
struct record_fields {
  // Room for a name of MAX_NAME_LENGTH characters, its zero byte and 32 bytes of other fields. The
  // longest record, a REFERENCE_BITS reference, uses 29 of those 32 and a label 26. byte() and
  // int32() do not check the room, so a record that grows past 32 needs a larger ROOM.
  static constexpr size_t ROOM = MAX_NAME_LENGTH + 1 + 32;
  uint8_t bytes[ROOM];
  size_t size = 0;
  // Must come before the other fields: it copies to the start of the buffer and sets size afresh.
  // A name of more than MAX_NAME_LENGTH characters goes straight to out and leaves size at 0, so
  // the later fields still land behind it.
  void text(output_bytes &out, const char *name, bool terminated) {
    size_t length = strlen(name);
    if (length + 1 > ROOM - 32) {
      out.append(reinterpret_cast<const uint8_t *>(name), length);
      if (terminated)
        out.push_back(0);
      return;
    }
    memcpy(bytes, name, length);
    size = length;
    if (terminated)
      bytes[size++] = 0;
  }
  void byte(int32_t value) { bytes[size++] = static_cast<uint8_t>(value & 0xFF); }
  // Puts the highest byte first, as put_int32 does: 0x12345678 becomes 12 34 56 78. The unsigned
  // copy makes the shifts well defined for negative values, so -1 becomes four FF bytes.
  void int32(int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    bytes[size] = static_cast<uint8_t>(bits >> 24);
    bytes[size + 1] = static_cast<uint8_t>(bits >> 16);
    bytes[size + 2] = static_cast<uint8_t>(bits >> 8);
    bytes[size + 3] = static_cast<uint8_t>(bits);
    size += 4;
  }
  void append_to(output_bytes &out) const { out.append(bytes, size); }
};

// The field order is not that of the library file: here the file id comes before the section id
// and the address before the line, and slot, bank and base are added. A change to one writer's
// records does not carry over to the other.
void put_labels(output_bytes &out) {
  int32_t count = 0;
  for (const label_entry *label = labels_first; label != nullptr; label = label->next)
    if (label->alive)
      count++;
  put_int32(out, count);
  for (const label_entry *label = labels_first; label != nullptr; label = label->next) {
    if (!label->alive)
      continue;
    record_fields fields;
    if (label->kind != LABEL_KIND_BREAKPOINT)
      fields.text(out, label->name.c_str(), false);
    fields.byte(label->kind);
    fields.byte(label->slot);
    fields.int32(label->file_id);
    fields.int32(label->section_id);
    fields.int32(label->address);
    fields.int32(label->line);
    fields.int32(label->bank);
    fields.int32(label->base);
    fields.append_to(out);
  }
}

// For a BANKHEADER reference the special byte goes out as 0, whatever the record holds. The bit
// fields stand right after the file id, and their presence depends on the kind byte put earlier.
void put_reference(output_bytes &out, const unknown_reference *reference, bool bank_header) {
  record_fields fields;
  fields.text(out, reference->name.c_str(), true);
  fields.byte(reference->kind);
  fields.byte(bank_header ? 0 : reference->special);
  fields.int32(reference->file_id);
  if (reference->kind == REFERENCE_BITS)
    fields.byte(reference->bit_position);
  if (reference->kind == REFERENCE_BITS || reference->kind == REFERENCE_NBIT)
    fields.byte(reference->bit_count);
  fields.byte(reference->slot);
  fields.int32(reference->section_id);
  fields.int32(reference->line);
  fields.int32(reference->address);
  fields.int32(reference->bank);
  fields.int32(reference->base);
  fields.append_to(out);
}

void put_references(output_bytes &out) {
  // One count covers both lists, so the ordinary references and the BANKHEADER ones follow as a
  // single sequence.
  put_int32(out, reference_count(REFERENCE_LIST_ORDINARY) + reference_count(REFERENCE_LIST_BANKHEADER));
  size_t position = 0;
  while (const unknown_reference *reference = next_reference(REFERENCE_LIST_ORDINARY, &position))
    put_reference(out, reference, false);
  // The first walk left position behind the last record; without this reset the second would find
  // nothing.
  position = 0;
  while (const unknown_reference *reference = next_reference(REFERENCE_LIST_BANKHEADER, &position))
    put_reference(out, reference, true);
}

// Tag 0: one block per maximal run of ROM bytes that phase 4 wrote or kept
// for the linker (padding counts: the linker must not place anything there).
void put_outside_blocks(output_bytes &out) {
  // Nothing outside the used range was written: the walk stays inside it.
  const size_t rom_bytes = std::min(rom_image.size(), rom_usage.size());
  // Both ends are clamped to the shorter of the two arrays, so neither is read past its end. When
  // nothing was used, begin is not below size and no block is put.
  int32_t size = static_cast<int32_t>(std::min(rom_used_end, rom_bytes));
  int32_t address = static_cast<int32_t>(std::min(rom_used_begin, rom_bytes));
  while (address < size) {
    // Skips the unused gap before the next run. With usage 0 0 1 1 1 0 1 and all seven bytes in
    // range, the blocks are start 2 with size 3 and start 6 with size 1.
    address = static_cast<int32_t>(rom_usage.next_nonzero(static_cast<size_t>(address), static_cast<size_t>(size)));
    if (address >= size)
      break;
    int32_t start = address;
    // Any nonzero mark continues the run, so neighbouring bytes with different marks share one
    // block.
    while (address < size && rom_usage[address] != 0)
      address++;
    put_byte(out, 0);
    put_int32(out, start);
    put_int32(out, address - start);
    out.append(rom_image.data() + start, static_cast<size_t>(address - start));
  }
}

// Kinds whose start address put_sections writes as 0 in place of the one in the record.
bool placed_by_linker(int32_t kind) {
  return kind == SECTION_FREE || kind == SECTION_RAM_FREE || kind == SECTION_SEMISUPERFREE;
}

int put_sections(output_bytes &out) {
  for (const section_record *section = sections_first; section != nullptr; section = section->next) {
    if (!section->alive)
      continue;
    // Tag 1 tells a section from the tag 0 blocks put before it. No count precedes either sort, so
    // each entry has to begin with its tag.
    put_byte(out, 1);
    put_string(out, section->name.c_str());
    put_byte(out, section->kind);
    put_byte(out, section->keep ? 1 : 0);
    put_string(out, section->name_space != nullptr ? section->name_space->name.c_str() : "");
    // This string is there for one kind only, so the kind byte above has to be known before the
    // rest of the record can be split into fields.
    if (section->kind == SECTION_SEMISUPERFREE)
      put_string(out, section->banks_list.c_str());
    put_string(out, section->span_list.c_str());
    put_int32(out, section->id);
    put_byte(out, section->slot);
    put_int32(out, section->file_id);
    put_int32(out, placed_by_linker(section->kind) ? 0 : section->start_address);
    put_int32(out, section->bank);
    put_int32(out, section->base);
    put_int32(out, static_cast<int32_t>(section->image.size()));
    put_int32(out, section->alignment);
    put_int32(out, section->offset);
    put_int32(out, section->priority);
    put_int32(out, section->bit_window_mask);
    put_int32(out, section->window_start);
    put_int32(out, section->window_end);
    out.append(section->image.data(), section->image.size());
    // List data comes directly after the image, whose length is the size field above. It is a
    // single 0 byte when the section has none.
    if (put_section_list_data(out, section) == FAILED)
      return FAILED;
  }
  return SUCCEEDED;
}

}  // namespace

// Builds the whole file in a fixed order and commits it last. A failing step returns before the
// commit, and the destructor of out then closes and removes any temporary, so an existing output
// file stays as it was.
int write_object_file() {
  if (check_one_byte_counts(true) == FAILED)
    return FAILED;
  output_bytes out;
  start_output_file(out, options.output_file_name);
  put_header(out);
  put_source_files(out);
  put_exports(out);
  put_labels(out);
  put_references(out);
  put_stacks(out, true);
  put_assertions(out, true);
  put_label_sizes(out);
  if (put_list_globals(out) == FAILED)
    return FAILED;
  put_ordering_requests(out);
  put_outside_blocks(out);
  if (put_sections(out) == FAILED)
    return FAILED;
  return commit_output_file(options.output_file_name, out);
}
