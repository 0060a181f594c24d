// Reading the internal data stream back. Phases 3 and 4, the list-file
// collector and phase 1's own label lookup all fetch commands through here,
// so they agree on every command's fields, including the commands of the
// shared format that this assembler never writes.
#include <cstring>

#include "backend.h"

namespace {

enum field_layout : uint8_t {
  LAYOUT_UNKNOWN,
  LAYOUT_NONE,       // "E "
  LAYOUT_INT,        // "k12 "
  LAYOUT_INT2,       // "x4 0 "
  LAYOUT_INT4,       // "D0 1 0 16 "
  LAYOUT_NAME,       // "Lloop "
  LAYOUT_INT_NAME,   // "(19 loop "
  LAYOUT_NAMESPACE,  // "t0 " or "t1 name "
  LAYOUT_BITS,       // "+8 a5 ", "+8 blabel ", "+8 c3 ", "+999 "
};

struct command_row {
  stream_op letter;
  field_layout layout;
};

// Every command letter of the stream format with the fields it carries.
constexpr command_row command_rows[] = {
    {stream_op::FILE_END, LAYOUT_NONE},
    {stream_op::FILE_ID, LAYOUT_INT},
    {stream_op::LINE, LAYOUT_INT},
    {stream_op::NAMESPACE, LAYOUT_NAMESPACE},
    {stream_op::BANK_SLOT, LAYOUT_INT2},
    {stream_op::ORIGIN, LAYOUT_INT},
    {stream_op::BASE, LAYOUT_INT},
    {stream_op::SECTION, LAYOUT_INT},
    {stream_op::SECTION_AT, LAYOUT_INT2},
    {stream_op::SECTION_END, LAYOUT_NONE},
    {stream_op::LABEL, LAYOUT_NAME},
    {stream_op::SYMBOL, LAYOUT_NAME},
    {stream_op::BREAKPOINT, LAYOUT_NONE},
    {stream_op::BYTE, LAYOUT_INT},
    {stream_op::WORD, LAYOUT_INT},
    {stream_op::VALUE_24, LAYOUT_INT},
    {stream_op::VALUE_32, LAYOUT_INT},
    {stream_op::FILL_8, LAYOUT_INT2},
    {stream_op::SKIP, LAYOUT_INT2},
    {stream_op::FILL_16, LAYOUT_INT2},
    {stream_op::FILL_24, LAYOUT_INT2},
    {stream_op::FILL_32, LAYOUT_INT2},
    {stream_op::INCBIN, LAYOUT_INT4},
    {stream_op::CALC_8, LAYOUT_INT},
    {stream_op::CALC_16, LAYOUT_INT},
    {stream_op::CALC_24, LAYOUT_INT},
    {stream_op::CALC_32, LAYOUT_INT},
    {stream_op::CALC_CP1610_ADDRESS, LAYOUT_INT},
    {stream_op::CALC_CP1610_BRANCH, LAYOUT_INT2},
    {stream_op::ASSERT, LAYOUT_INT},
    {stream_op::CALC_16_SECOND, LAYOUT_INT},
    {stream_op::CALC_8_EVEN, LAYOUT_INT},
    {stream_op::CALC_13, LAYOUT_INT2},
    {stream_op::CALC_10, LAYOUT_INT2},
    {stream_op::CALC_7, LAYOUT_INT},
    {stream_op::REF_8, LAYOUT_NAME},
    {stream_op::REF_8_SECOND, LAYOUT_NAME},
    {stream_op::REF_16, LAYOUT_NAME},
    {stream_op::REF_24, LAYOUT_NAME},
    {stream_op::REF_32, LAYOUT_NAME},
    {stream_op::REF_CP1610_ADDRESS, LAYOUT_NAME},
    {stream_op::REF_CP1610_BRANCH, LAYOUT_INT_NAME},
    {stream_op::REF_8_EVEN, LAYOUT_NAME},
    {stream_op::REF_16_SECOND, LAYOUT_NAME},
    {stream_op::REF_16_THIRD, LAYOUT_NAME},
    {stream_op::REF_13, LAYOUT_INT_NAME},
    {stream_op::REF_10, LAYOUT_INT_NAME},
    {stream_op::REF_NBIT, LAYOUT_INT_NAME},
    {stream_op::REF_8_BRANCH, LAYOUT_NAME},
    {stream_op::REF_12_BRANCH, LAYOUT_INT_NAME},
    {stream_op::REF_PC_RELATIVE, LAYOUT_INT_NAME},
    {stream_op::BITS, LAYOUT_BITS},
    {stream_op::SWAP_NEXT, LAYOUT_NONE},
    {stream_op::SPECIAL_VALUE, LAYOUT_INT},
    {stream_op::SAVE_ADDRESS, LAYOUT_NONE},
    {stream_op::RESTORE_ADDRESS, LAYOUT_NONE},
    {stream_op::BLOCK, LAYOUT_INT},
    {stream_op::BLOCK_END, LAYOUT_NONE},
    {stream_op::STRUCT_POSITION, LAYOUT_INT2},
    {stream_op::MACRO_START, LAYOUT_INT_NAME},
    {stream_op::MACRO_END, LAYOUT_INT_NAME},
    {stream_op::REPETITION_START, LAYOUT_NONE},
    {stream_op::REPETITION_END, LAYOUT_NONE},
};

struct layout_index {
  field_layout by_letter[256];
  constexpr layout_index() : by_letter() {
    for (const command_row &row : command_rows)
      by_letter[static_cast<unsigned char>(row.letter)] = row.layout;
  }
};
constexpr layout_index layouts;

// Fields end at any white space, as a formatted scan would see it.
struct space_table {
  bool space[256];
  constexpr space_table() : space() {
    for (char c : {' ', '\t', '\n', '\r', '\f', '\v'})
      space[static_cast<unsigned char>(c)] = true;
  }
};
constexpr space_table spaces;
inline bool is_space(char c) { return spaces.space[static_cast<unsigned char>(c)]; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// One reading pass over the stream's bytes; the stream itself is the global.
// A std::string's text is followed by a NUL, which is neither a blank nor a
// digit, so the scans stop at the end without checking the size each byte;
// only a NUL inside the text needs the size to tell the two apart.
struct scanner {
  const char *text;
  size_t size;
  size_t at;

  void skip_space() {
    while (is_space(text[at]))
      at++;
  }

  // A signed decimal int, leading white space skipped, as "%d" reads it; a
  // value outside 32 bits means a damaged stream.
  bool read_int(int32_t *value) {
    skip_space();
    bool negative = false;
    if (text[at] == '-' || text[at] == '+')
      negative = text[at++] == '-';
    if (!is_digit(text[at]))
      return false;
    // Nine digits cannot overflow 32 bits; longer runs (leading zeros
    // included) take the checked path.
    const size_t first = at;
    uint32_t small = 0;
    do {
      small = small * 10 + static_cast<uint32_t>(text[at++] - '0');
    } while (is_digit(text[at]) && at - first < 9);
    if (!is_digit(text[at])) {
      *value = negative ? static_cast<int32_t>(0U - small) : static_cast<int32_t>(small);
      return true;
    }
    int64_t magnitude = small;
    do {
      magnitude = magnitude * 10 + (text[at++] - '0');
      if (magnitude > 2147483648LL)
        return false;
    } while (is_digit(text[at]));
    int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX)
      return false;
    *value = static_cast<int32_t>(result);
    return true;
  }

  // One blank-free token of at most MAX_NAME_LENGTH characters.
  bool read_name(stream_record *record) {
    skip_space();
    size_t start = at;
    for (;;) {
      char c = text[at];
      if (is_space(c) || (c == 0 && at >= size))
        break;
      at++;
    }
    size_t length = at - start;
    if (length == 0 || length > static_cast<size_t>(MAX_NAME_LENGTH))
      return false;
    memcpy(record->name, text + start, length);
    record->name[length] = 0;
    record->name_length = static_cast<int32_t>(length);
    return true;
  }

  bool read_ints(stream_record *record, int count) {
    for (int i = 0; i < count; i++)
      if (!read_int(&record->numbers[i]))
        return false;
    record->number_count = count;
    return true;
  }
};

int read_bits_field(scanner *in, stream_record *record) {
  if (!in->read_ints(record, 1))
    return FAILED;
  if (record->numbers[0] == BITS_FINISH)
    return SUCCEEDED;
  in->skip_space();
  if (in->at >= in->size)
    return FAILED;
  record->bits_kind = static_cast<bits_op>(in->text[in->at++]);
  switch (record->bits_kind) {
    case bits_op::VALUE:
    case bits_op::STACK:
      if (!in->read_int(&record->numbers[1]))
        return FAILED;
      record->number_count = 2;
      return SUCCEEDED;
    case bits_op::LABEL:
      return in->read_name(record) ? SUCCEEDED : FAILED;
    default:
      return STREAM_UNKNOWN_BITS_KIND;
  }
}

int read_fields(scanner *in, field_layout layout, stream_record *record) {
  switch (layout) {
    case LAYOUT_NONE:
      return SUCCEEDED;
    case LAYOUT_INT:
      return in->read_ints(record, 1) ? SUCCEEDED : FAILED;
    case LAYOUT_INT2:
      return in->read_ints(record, 2) ? SUCCEEDED : FAILED;
    case LAYOUT_INT4:
      return in->read_ints(record, 4) ? SUCCEEDED : FAILED;
    case LAYOUT_NAME:
      return in->read_name(record) ? SUCCEEDED : FAILED;
    case LAYOUT_INT_NAME:
      return in->read_ints(record, 1) && in->read_name(record) ? SUCCEEDED : FAILED;
    case LAYOUT_NAMESPACE:
      if (!in->read_ints(record, 1))
        return FAILED;
      if (record->numbers[0] == NAMESPACE_NONE)
        return SUCCEEDED;
      return in->read_name(record) ? SUCCEEDED : FAILED;
    case LAYOUT_BITS:
      return read_bits_field(in, record);
    case LAYOUT_UNKNOWN:
      break;
  }
  return STREAM_UNKNOWN_COMMAND;
}

// Everything but the short path below; kept out of line so that the short
// path needs few registers.
[[gnu::noinline]] int read_command_fields(stream_cursor *cursor, stream_record *record, size_t at) {
  scanner in{data_stream.data(), data_stream.size(), at};
  int result = read_fields(&in, layouts.by_letter[static_cast<unsigned char>(record->letter)], record);
  // The blank that ends every command goes with its fields.
  in.skip_space();
  cursor->position = in.at;
  return result;
}

}  // namespace

int stream_read_command(stream_cursor *cursor, stream_record *record) {
  const char *const text = data_stream.data();
  size_t at = cursor->position;
  while (is_space(text[at]))
    at++;
  record->letter = stream_op{};
  record->bits_kind = bits_op::NONE;
  record->number_count = 0;
  record->name_length = 0;
  record->name[0] = 0;
  if (at >= data_stream.size()) {
    cursor->position = at;
    return STREAM_END;
  }
  const char letter = text[at++];
  record->letter = static_cast<stream_op>(letter);
  // Most commands are a letter and one unsigned number ("k12 ", "y697 "):
  // read those without the general field machinery. Nine digits or more
  // take the general path, which checks the range.
  if (layouts.by_letter[static_cast<unsigned char>(letter)] == LAYOUT_INT && is_digit(text[at])) {
    const char *p = text + at;
    uint32_t value = static_cast<uint32_t>(*p++ - '0');
#pragma GCC unroll 7
    for (int more = 0; more < 7; more++) {
      if (!is_digit(*p))
        break;
      value = value * 10 + static_cast<uint32_t>(*p++ - '0');
    }
    if (!is_digit(*p)) {
      record->numbers[0] = static_cast<int32_t>(value);
      record->number_count = 1;
      while (is_space(*p))
        p++;
      cursor->position = static_cast<size_t>(p - text);
      return SUCCEEDED;
    }
  }
  return read_command_fields(cursor, record, at);
}

bool stream_data_size(const stream_record &r, int32_t *size) {
  *size = 0;
  switch (r.letter) {
    case stream_op::BYTE:
    case stream_op::CALC_8:
    case stream_op::REF_8:
    case stream_op::REF_8_SECOND:
    case stream_op::CALC_8_EVEN:
    case stream_op::CALC_7:
    case stream_op::REF_8_EVEN:
    case stream_op::REF_NBIT:
    case stream_op::REF_8_BRANCH:
    case stream_op::REF_PC_RELATIVE:
      *size = 1;
      return true;
    case stream_op::WORD:
    case stream_op::CALC_16:
    case stream_op::CALC_CP1610_ADDRESS:
    case stream_op::REF_16:
    case stream_op::REF_CP1610_ADDRESS:
    case stream_op::CALC_16_SECOND:
    case stream_op::CALC_13:
    case stream_op::CALC_10:
    case stream_op::REF_16_SECOND:
    case stream_op::REF_16_THIRD:
    case stream_op::REF_13:
    case stream_op::REF_10:
    case stream_op::REF_12_BRANCH:
      *size = 2;
      return true;
    case stream_op::VALUE_24:
    case stream_op::CALC_24:
    case stream_op::REF_24:
      *size = 3;
      return true;
    case stream_op::VALUE_32:
    case stream_op::CALC_32:
    case stream_op::REF_32:
    case stream_op::CALC_CP1610_BRANCH:
    case stream_op::REF_CP1610_BRANCH:
      *size = 4;
      return true;
    case stream_op::FILL_8:
    case stream_op::SKIP:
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
    case stream_op::ASSERT:
      *size = 0;
      return true;
    default:
      return false;
  }
}
