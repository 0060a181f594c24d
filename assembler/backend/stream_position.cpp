// The position rules that every replay of the data stream shares: phase 3,
// the phase 1 label lookup and the list-file collector count addresses,
// sections and .BITS fields here, so that they cannot drift apart.
#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "source.h"

namespace {

// Pending bits of a .BITS run, counted the way phase 4 packs them: a field
// that completes bytes spills its remaining bits into the next byte.
int32_t count_bits(stream_position *at, int32_t width) {
  if (width == BITS_FINISH) {
    at->bits_pending = 0;
    return 0;
  }
  int32_t bytes = at->bits_pending == 0 ? 1 : 0;
  at->bits_pending += width;
  if (at->bits_pending > 8) {
    int32_t more = (at->bits_pending - 9) / 8 + 1;
    bytes += more;
    at->bits_pending -= 8 * more;
  }
  return bytes;
}

// A .DSTRUCT position: an instance start, or the offset of a field (with its
// size) or of the end; a field that was open must not have outgrown its size.
int struct_position(stream_position *at, int32_t offset, int32_t marker) {
  if (marker == STRUCT_INSTANCE_START) {
    at->instance_start = at->address;
    at->field_size = -1;
    return SUCCEEDED;
  }
  if (at->field_size >= 0 && at->address - at->field_start > at->field_size) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: %d too many bytes in struct field.\n", get_file_name(at->file_id),
                  at->line, at->address - at->field_start - at->field_size);
    return FAILED;
  }
  at->address = at->instance_start + offset;
  if (marker >= 0) {
    at->field_start = at->address;
    at->field_size = marker;
  } else {
    at->field_size = -1;
  }
  return SUCCEEDED;
}

}  // namespace

int stream_count_slow(stream_position *at, const stream_record &r, int32_t *advanced) {
  const int32_t before = at->address;
  int32_t moved = 0;
  switch (r.letter) {
    case stream_op::FILE_ID:
      at->file_id = r.numbers[0];
      break;
    case stream_op::LINE:
      at->line = r.numbers[0];
      break;
    case stream_op::ORIGIN:
      at->address = r.numbers[0];
      break;
    case stream_op::BANK_SLOT:
      at->bank = r.numbers[0];
      at->slot = r.numbers[1];
      break;
    case stream_op::BASE:
      at->base = r.numbers[0];
      break;
    case stream_op::SAVE_ADDRESS:
      at->saved_address = at->address;
      break;
    case stream_op::RESTORE_ADDRESS:
      at->address = at->saved_address;
      break;
    case stream_op::BITS:
      moved = count_bits(at, r.numbers[0]);
      at->address += moved;
      break;
    case stream_op::STRUCT_POSITION:
      if (struct_position(at, r.numbers[0], r.numbers[1]) == FAILED)
        return FAILED;
      moved = at->address - before;
      break;
    default:
      if (!stream_data_size(r, &moved))
        return STREAM_NOT_COUNTED;
      at->address += moved;
      break;
  }
  if (advanced != nullptr)
    *advanced = moved;
  return SUCCEEDED;
}

int32_t section_start_address(const section_record *section, int32_t given, int32_t running) {
  if (section->kind == SECTION_FREE || section->kind == SECTION_RAM_FREE || section->kind == SECTION_SEMISUPERFREE)
    return 0;
  if (section->start_address >= 0)
    return section->start_address;
  if (given >= 0)
    return given;
  if (section->origin != -1)
    return section->origin;
  return running;
}

void stream_enter_section(stream_position *at, section_record *section, int32_t start) {
  at->return_address = at->address;
  at->base_saved = section->base != -1;
  if (at->base_saved) {
    at->saved_base = at->base;
    at->base = section->base;
  }
  at->section = section;
  at->section_start = start;
  at->address = start;
}

int32_t stream_leave_section(stream_position *at) {
  const section_record *section = at->section;
  if (section == nullptr)
    return 0;
  const int32_t size = at->address - at->section_start;
  at->address = at->return_address + (section->advance_origin ? size : 0);
  if (at->base_saved) {
    at->base = at->saved_base;
    at->base_saved = false;
  }
  at->section = nullptr;
  return size;
}
