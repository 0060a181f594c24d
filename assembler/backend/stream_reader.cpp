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
  char letter;
  field_layout layout;
};

// Every command letter of the stream format with the fields it carries.
constexpr command_row command_rows[] = {
    {'E', LAYOUT_NONE},      {'f', LAYOUT_INT},      {'k', LAYOUT_INT},       {'t', LAYOUT_NAMESPACE},
    {'B', LAYOUT_INT2},      {'O', LAYOUT_INT},      {'b', LAYOUT_INT},       {'S', LAYOUT_INT},
    {'A', LAYOUT_INT2},      {'s', LAYOUT_NONE},     {'L', LAYOUT_NAME},      {'Y', LAYOUT_NAME},
    {'Z', LAYOUT_NONE},      {'d', LAYOUT_INT},      {'y', LAYOUT_INT},       {'z', LAYOUT_INT},
    {'u', LAYOUT_INT},       {'x', LAYOUT_INT2},     {'o', LAYOUT_INT2},      {'X', LAYOUT_INT2},
    {'h', LAYOUT_INT2},      {'w', LAYOUT_INT2},     {'D', LAYOUT_INT4},      {'c', LAYOUT_INT},
    {'C', LAYOUT_INT},       {'T', LAYOUT_INT},      {'U', LAYOUT_INT},       {'{', LAYOUT_INT},
    {')', LAYOUT_INT2},      {'~', LAYOUT_INT},      {'!', LAYOUT_INT},       {'-', LAYOUT_INT},
    {'N', LAYOUT_INT2},      {'H', LAYOUT_INT2},     {'a', LAYOUT_INT},       {'R', LAYOUT_NAME},
    {'Q', LAYOUT_NAME},      {'r', LAYOUT_NAME},     {'q', LAYOUT_NAME},      {'V', LAYOUT_NAME},
    {'F', LAYOUT_NAME},      {'(', LAYOUT_INT_NAME}, {'*', LAYOUT_NAME},      {'?', LAYOUT_NAME},
    {'M', LAYOUT_NAME},      {'n', LAYOUT_INT_NAME}, {'K', LAYOUT_INT_NAME},  {'W', LAYOUT_INT_NAME},
    {'l', LAYOUT_NAME},      {'m', LAYOUT_INT_NAME}, {'@', LAYOUT_INT_NAME},  {'+', LAYOUT_BITS},
    {'.', LAYOUT_NONE},      {'v', LAYOUT_INT},      {'P', LAYOUT_NONE},      {'p', LAYOUT_NONE},
    {'g', LAYOUT_INT},       {'G', LAYOUT_NONE},     {'e', LAYOUT_INT2},      {'i', LAYOUT_INT_NAME},
    {'I', LAYOUT_INT_NAME},  {'j', LAYOUT_NONE},     {'J', LAYOUT_NONE},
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
  if (record->numbers[0] == 999)
    return SUCCEEDED;
  in->skip_space();
  if (in->at >= in->size)
    return FAILED;
  record->bits_kind = in->text[in->at++];
  switch (record->bits_kind) {
    case 'a':
    case 'c':
      if (!in->read_int(&record->numbers[1]))
        return FAILED;
      record->number_count = 2;
      return SUCCEEDED;
    case 'b':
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
      if (record->numbers[0] == 0)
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
  record->letter = 0;
  record->bits_kind = 0;
  record->number_count = 0;
  record->name_length = 0;
  record->name[0] = 0;
  if (at >= data_stream.size()) {
    cursor->position = at;
    return STREAM_END;
  }
  const char letter = text[at++];
  record->letter = letter;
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
    case 'd':
    case 'c':
    case 'R':
    case 'Q':
    case '-':
    case 'a':
    case '*':
    case 'W':
    case 'l':
    case '@':
      *size = 1;
      return true;
    case 'y':
    case 'C':
    case '{':
    case 'r':
    case 'F':
    case '!':
    case 'N':
    case 'H':
    case '?':
    case 'M':
    case 'n':
    case 'K':
    case 'm':
      *size = 2;
      return true;
    case 'z':
    case 'T':
    case 'q':
      *size = 3;
      return true;
    case 'u':
    case 'U':
    case 'V':
    case ')':
    case '(':
      *size = 4;
      return true;
    case 'x':
    case 'o':
      *size = r.numbers[0];
      return true;
    case 'X':
      *size = 2 * r.numbers[0];
      return true;
    case 'h':
      *size = 3 * r.numbers[0];
      return true;
    case 'w':
      *size = 4 * r.numbers[0];
      return true;
    case 'D':
      *size = r.numbers[3];
      return true;
    case '~':
      *size = 0;
      return true;
    default:
      return false;
  }
}
