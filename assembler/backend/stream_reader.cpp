// Reading the internal data stream back. Phases 3 and 4, the list-file
// collector and phase 1's own label lookup all fetch commands through here,
// so they agree on every command's fields, including the commands of the
// shared format that this assembler never writes.
#include <cstring>

#include "backend.h"
#include "stream_format.h"

namespace {

// One reading pass over the stream's bytes; the stream itself is the global.
struct decoder {
  const uint8_t *at;
  const uint8_t *end;

  // A zigzag varint of at most 32 bits; anything longer means a damaged stream.
  bool number(int32_t *value) {
    uint32_t z = 0;
    for (int shift = 0;; shift += 7) {
      if (at >= end)
        return false;
      const uint32_t byte = *at++;
      if (shift == 28 && byte > 0x0F)
        return false;
      z |= (byte & 0x7F) << shift;
      if ((byte & 0x80) == 0)
        break;
    }
    *value = stream_unzigzag(z);
    return true;
  }

  bool numbers(stream_record *record, int count) {
    for (int i = 0; i < count; i++)
      if (!number(&record->numbers[i]))
        return false;
    record->number_count = count;
    return true;
  }

  // A name of 1 to MAX_NAME_LENGTH characters, read in place.
  bool name(stream_record *record) {
    int32_t length = 0;
    if (!number(&length) || length <= 0 || length > MAX_NAME_LENGTH || end - at <= length || at[length] != 0)
      return false;
    record->name = reinterpret_cast<const char *>(at);
    record->name_length = length;
    at += length + 1;
    return true;
  }
};

int read_bits_field(decoder *in, stream_record *record) {
  if (!in->numbers(record, 1))
    return FAILED;
  if (record->numbers[0] == BITS_FINISH)
    return SUCCEEDED;
  if (in->at >= in->end)
    return FAILED;
  record->bits_kind = static_cast<bits_op>(*in->at++);
  switch (record->bits_kind) {
    case bits_op::VALUE:
    case bits_op::STACK:
      if (!in->number(&record->numbers[1]))
        return FAILED;
      record->number_count = 2;
      return SUCCEEDED;
    case bits_op::LABEL:
      return in->name(record) ? SUCCEEDED : FAILED;
    default:
      return STREAM_UNKNOWN_BITS_KIND;
  }
}

int read_fields(decoder *in, field_layout layout, stream_record *record) {
  switch (layout) {
    case LAYOUT_NONE:
      return SUCCEEDED;
    case LAYOUT_INT:
      return in->numbers(record, 1) ? SUCCEEDED : FAILED;
    case LAYOUT_INT2:
      return in->numbers(record, 2) ? SUCCEEDED : FAILED;
    case LAYOUT_INT4:
      return in->numbers(record, 4) ? SUCCEEDED : FAILED;
    case LAYOUT_NAME:
      return in->name(record) ? SUCCEEDED : FAILED;
    case LAYOUT_INT_NAME:
      return in->numbers(record, 1) && in->name(record) ? SUCCEEDED : FAILED;
    case LAYOUT_NAMESPACE:
      if (!in->numbers(record, 1))
        return FAILED;
      if (record->numbers[0] == NAMESPACE_NONE)
        return SUCCEEDED;
      return in->name(record) ? SUCCEEDED : FAILED;
    case LAYOUT_BITS:
      return read_bits_field(in, record);
    case LAYOUT_UNKNOWN:
      break;
  }
  return STREAM_UNKNOWN_COMMAND;
}

// Everything but the short path below; kept out of line so that the short
// path needs few registers.
[[gnu::noinline]] int read_command_fields(stream_cursor *cursor, stream_record *record, const uint8_t *at,
                                          const uint8_t *end) {
  decoder in{at, end};
  int result = read_fields(&in, layout_of(record->letter), record);
  if (result == SUCCEEDED && record->letter == stream_op::LINE)
    cursor->line = record->numbers[0];
  // An unknown op is passed over alone.
  cursor->offset = static_cast<size_t>(in.at - cursor->bytes);
  return result;
}

// At the end of what the cursor knew of its block: looks at the stream as it
// stands now, moving on to the next block where this one is done (a place
// past the end, after a rollback, becomes the end).
[[gnu::noinline]] void look_again(stream_cursor *cursor) {
  if (data_stream.empty()) {
    *cursor = stream_cursor{.frees_what_it_read = cursor->frees_what_it_read};
    return;
  }
  if (cursor->block >= data_stream.size()) {
    cursor->block = data_stream.size() - 1;
    cursor->offset = data_stream.back().used;
  }
  for (;;) {
    stream_block &block = data_stream[cursor->block];
    cursor->bytes = reinterpret_cast<const uint8_t *>(block.bytes.get());
    cursor->filled = block.used;
    if (cursor->offset < block.used || cursor->block + 1 == data_stream.size())
      break;
    if (cursor->frees_what_it_read) {
      block.bytes.reset();
      block.used = 0;
      block.room = 0;
    }
    cursor->block++;
    cursor->offset = 0;
  }
  if (cursor->offset > cursor->filled)
    cursor->offset = cursor->filled;
}

}  // namespace

int stream_read_command_slow(stream_cursor *cursor, stream_record *record) {
  if (cursor->offset >= cursor->filled)
    look_again(cursor);
  const uint8_t *const start = cursor->bytes;
  const uint8_t *const end = start + cursor->filled;
  const uint8_t *at = start + cursor->offset;
  record->bits_kind = bits_op::NONE;
  record->number_count = 0;
  record->name_length = 0;
  record->name = stream_no_name;
  if (at >= end) {
    record->letter = stream_op{};
    return STREAM_END;
  }
  if (*at == STREAM_LINE_NEXT || *at == STREAM_LINE_SAME) {
    cursor->line = static_cast<int32_t>(static_cast<uint32_t>(cursor->line) + (*at == STREAM_LINE_NEXT ? 1U : 0U));
    stream_short_record(stream_op::LINE, cursor->line, record);
    cursor->offset++;
    return SUCCEEDED;
  }
  record->letter = static_cast<stream_op>(*at++);
  // Most commands are an op and one number of one to three bytes (line
  // marks, words, bytes): read those without the general field machinery.
  if (layout_of(record->letter) == LAYOUT_INT && at < end) {
    uint32_t z = at[0];
    if (z < 0x80) {
      at += 1;
    } else if (at + 1 < end && at[1] < 0x80) {
      z = (z & 0x7F) | (static_cast<uint32_t>(at[1]) << 7);
      at += 2;
    } else if (at + 2 < end && at[1] >= 0x80 && at[2] < 0x80) {
      z = (z & 0x7F) | ((static_cast<uint32_t>(at[1]) & 0x7F) << 7) | (static_cast<uint32_t>(at[2]) << 14);
      at += 3;
    } else {
      return read_command_fields(cursor, record, at, end);
    }
    record->numbers[0] = stream_unzigzag(z);
    record->number_count = 1;
    if (record->letter == stream_op::LINE)
      cursor->line = record->numbers[0];
    cursor->offset = static_cast<size_t>(at - start);
    return SUCCEEDED;
  }
  // Labels and references: a name whose length takes one byte, after a
  // number of one byte for the ones that carry one.
  const field_layout layout = layout_of(record->letter);
  if (layout == LAYOUT_NAME || (layout == LAYOUT_INT_NAME && at < end && at[0] < 0x80)) {
    const uint8_t *length_at = at;
    if (layout == LAYOUT_INT_NAME) {
      record->numbers[0] = stream_unzigzag(at[0]);
      length_at++;
    }
    // A length of 1 to 63, whose zigzag form is even and below 0x80.
    if (length_at < end && length_at[0] < 0x80 && length_at[0] != 0 && (length_at[0] & 1) == 0) {
      const int32_t length = length_at[0] >> 1;
      const uint8_t *const name = length_at + 1;
      if (end - name > length && name[length] == 0) {
        record->number_count = layout == LAYOUT_INT_NAME ? 1 : 0;
        record->name = reinterpret_cast<const char *>(name);
        record->name_length = length;
        cursor->offset = static_cast<size_t>(name + length + 1 - start);
        return SUCCEEDED;
      }
    }
  }
  return read_command_fields(cursor, record, at, end);
}

stream_cursor stream_cursor_at(size_t place) {
  stream_cursor cursor;
  stream_record record;
  while (stream_cursor_place(cursor) < place) {
    stream_cursor next = cursor;
    if (stream_read_command(&next, &record) == STREAM_END || stream_cursor_place(next) > place)
      break;
    cursor = next;
  }
  cursor.block = place >> STREAM_BLOCK_SHIFT;
  cursor.offset = place & ((size_t{1} << STREAM_BLOCK_SHIFT) - 1);
  cursor.filled = 0;
  return cursor;
}

bool stream_data_size(const stream_record &r, int32_t *size) {
  const int units = fixed_units_of(r.letter);
  if (units >= 0) {
    *size = units;
    return true;
  }
  switch (r.letter) {
    case stream_op::FILL_8:
    case stream_op::SKIP:  // a negative count moves back
      *size = r.numbers[0];
      return true;
    case stream_op::FILL_16:
      *size = 2 * r.numbers[0];
      return true;
    case stream_op::FILL_24:
      *size = 3 * r.numbers[0];
      return true;
    case stream_op::FILL_32:
      *size = 4 * r.numbers[0];
      return true;
    case stream_op::INCBIN:
      *size = r.numbers[3];
      return true;
    default:
      *size = 0;
      return false;
  }
}
