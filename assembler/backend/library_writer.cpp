// The library file (-l): relocatable sections only, with no memory map, no
// bank-relative positions and no bytes outside sections.
#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"

namespace {

// Puts the number of alive labels, then one record for each. The first walk exists only to get
// that number in front of the records, so both walks must skip by the same test or the count would
// no longer match what follows.
void put_labels(output_bytes &out) {
  int32_t count = 0;
  for (const label_entry *label = labels_first; label != nullptr; label = label->next)
    if (label->alive)
      count++;
  put_int32(out, count);
  for (const label_entry *label = labels_first; label != nullptr; label = label->next) {
    if (!label->alive)
      continue;
    // The name has no zero byte after it: the kind byte follows its last character directly. A
    // breakpoint has no name, so its record starts with the kind.
    if (label->kind != LABEL_KIND_BREAKPOINT)
      put_text(out, label->name.c_str());
    put_byte(out, label->kind);
    put_int32(out, label->section_id);
    put_int32(out, label->file_id);
    put_int32(out, label->line);
    put_int32(out, label->address);
  }
}

// The BANKHEADER list has no place in a library.
int put_references(output_bytes &out) {
  // This number is the tally link_reference keeps, while the loop below picks records by their
  // list code.
  put_int32(out, reference_count(REFERENCE_LIST_ORDINARY));
  size_t position = 0;
  while (const unknown_reference *reference = next_reference(REFERENCE_LIST_ORDINARY, &position)) {
    put_string(out, reference->name.c_str());
    put_byte(out, reference->kind);
    put_byte(out, reference->special);
    put_int32(out, reference->section_id);
    put_int32(out, reference->file_id);
    // By now part of the record is already in the output. That does no harm, since FAILED keeps
    // write_library_file from reaching the commit.
    if (!reference->section_open) {
      console_print(0, "INTERNAL_PHASE_2: Label \"%s\" is outside all sections.\n", reference->name.c_str());
      return FAILED;
    }
    // The kind decides the record's length: REFERENCE_BITS adds two bytes here, REFERENCE_NBIT
    // one, other kinds none.
    if (reference->kind == REFERENCE_BITS)
      put_byte(out, reference->bit_position);
    if (reference->kind == REFERENCE_BITS || reference->kind == REFERENCE_NBIT)
      put_byte(out, reference->bit_count);
    put_int32(out, reference->line);
    put_int32(out, reference->address);
  }
  return SUCCEEDED;
}

int put_sections(output_bytes &out) {
  for (const section_record *section = sections_first; section != nullptr; section = section->next) {
    if (!section->alive)
      continue;
    put_text(out, section->name.c_str());  // the type byte ends the name
    put_byte(out, section->kind);
    put_byte(out, section->keep ? 1 : 0);
    put_string(out, section->name_space != nullptr ? section->name_space->name.c_str() : "");
    put_int32(out, section->id);
    put_int32(out, section->file_id);
    // The image size goes out well before the image, with the fixed fields between them.
    put_int32(out, static_cast<int32_t>(section->image.size()));
    put_int32(out, section->alignment);
    put_int32(out, section->offset);
    put_int32(out, section->priority);
    put_int32(out, section->bit_window_mask);
    put_int32(out, section->window_start);
    put_int32(out, section->window_end);
    out.append(section->image.data(), section->image.size());
    if (put_section_list_data(out, section) == FAILED)
      return FAILED;
  }
  return SUCCEEDED;
}

}  // namespace

int write_library_file() {
  if (check_one_byte_counts(false) == FAILED)
    return FAILED;
  output_bytes out;
  start_output_file(out, options.output_file_name);
  put_text(out, "ZEBK");
  put_byte(out, 0x11);  // bit 4 always; bit 0: multi-byte values are big-endian
  put_source_files(out);
  put_exports(out);
  put_labels(out);
  if (put_references(out) == FAILED)
    return FAILED;
  put_stacks(out, false);
  put_assertions(out, false);
  put_label_sizes(out);
  // Without list information this still puts a count of 0, so the block keeps its place in the
  // file.
  if (put_list_globals(out) == FAILED)
    return FAILED;
  put_ordering_requests(out);
  if (put_sections(out) == FAILED)
    return FAILED;
  // Only this call puts the file under its final name; each failure above returns before it, and
  // the destructor of out removes a temporary already begun.
  return commit_output_file(options.output_file_name, out);
}
