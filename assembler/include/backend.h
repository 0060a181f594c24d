// Back end: the internal data stream and phases 2 to 4.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared.h"

// The commands of the internal data stream. Each value is the letter that
// starts the command in the stream.
enum class stream_op : char {
  // Positions and context
  FILE_ID = 'f',           // f<file id>: the text of that file follows
  LINE = 'k',              // k<line>: a counted line break
  FILE_END = 'E',          // E: the end of an included file
  NAMESPACE = 't',         // t0 (none) or t1 <name>: the file's namespace
  BANK_SLOT = 'B',         // B<bank> <slot>
  ORIGIN = 'O',            // O<address>
  BASE = 'b',              // b<base>
  SECTION = 'S',           // S<section id>
  SECTION_AT = 'A',        // A<section id> <address>
  SECTION_END = 's',       // s
  SAVE_ADDRESS = 'P',      // P: keep the address for the next "p"
  RESTORE_ADDRESS = 'p',   // p
  STRUCT_POSITION = 'e',   // e<offset or size> <STRUCT_ marker or field size>
  SKIP = 'o',              // o<count> <0>: address units passed over (negative: back)
  BLOCK = 'g',             // g<block id>
  BLOCK_END = 'G',         // G
  MACRO_START = 'i',       // i<macro id> <name>
  MACRO_END = 'I',         // I<macro id> <name>
  REPETITION_START = 'j',  // j
  REPETITION_END = 'J',    // J
  // Labels
  LABEL = 'L',       // L<name>
  SYMBOL = 'Y',      // Y<name> (.SYMBOL)
  BREAKPOINT = 'Z',  // Z (.BREAKPOINT)
  // Data
  BYTE = 'd',           // d<value>
  WORD = 'y',           // y<value>
  VALUE_24 = 'z',       // z<value>
  VALUE_32 = 'u',       // u<value>
  FILL_8 = 'x',         // x<count> <value>
  FILL_16 = 'X',        // X<count> <value>
  FILL_24 = 'h',        // h<count> <value>
  FILL_32 = 'w',        // w<count> <value>
  INCBIN = 'D',         // D<binary id> <swap> <skip> <length>
  BITS = '+',           // +<width> then a bits_op and its field, or +<BITS_FINISH>
  SWAP_NEXT = '.',      // .: the next 16-bit reference is written low byte first
  SPECIAL_VALUE = 'v',  // v<value>: the control value of the next 8-bit calculations
  // Calculations (a stack id; the two-field ones a top value first)
  CALC_8 = 'c',
  CALC_8_EVEN = '-',
  CALC_16 = 'C',
  CALC_16_SECOND = '!',
  CALC_24 = 'T',
  CALC_32 = 'U',
  CALC_13 = 'N',  // N<top bits> <id>
  CALC_10 = 'H',  // H<top bits> <id>
  CALC_7 = 'a',
  CALC_CP1610_ADDRESS = '{',
  CALC_CP1610_BRANCH = ')',  // )<control> <id>
  ASSERT = '~',
  // References to a label (a name; the ones with a number carry it first)
  REF_8 = 'R',
  REF_8_SECOND = 'Q',
  REF_8_EVEN = '*',
  REF_16 = 'r',
  REF_16_SECOND = '?',
  REF_16_THIRD = 'M',
  REF_24 = 'q',
  REF_32 = 'V',
  REF_CP1610_ADDRESS = 'F',
  REF_CP1610_BRANCH = '(',  // (<control> <name>
  REF_13 = 'n',             // n<top bits> <name>
  REF_10 = 'K',             // K<top bits> <name>
  REF_NBIT = 'W',           // W<width> <name>
  REF_8_BRANCH = 'l',
  REF_12_BRANCH = 'm',    // m<extra> <name>
  REF_PC_RELATIVE = '@',  // @<extra> <name>
};

// What follows the width of a BITS command.
enum class bits_op : char {
  NONE = 0,     // the closing BITS_FINISH
  VALUE = 'a',  // a<value>
  LABEL = 'b',  // b<name>
  STACK = 'c',  // c<stack id>
};
// The width of the BITS command that finishes the bit group.
inline constexpr int32_t BITS_FINISH = 999;
// The markers of STRUCT_POSITION: an instance starts (its size first), the
// fields are done (before the instance's labels), the instance ends (its size
// first). A marker of 0 or more is the size of the field that starts.
inline constexpr int32_t STRUCT_INSTANCE_START = -1;
inline constexpr int32_t STRUCT_INSTANCE_END = -2;
inline constexpr int32_t STRUCT_FIELDS_DONE = -3;
// NAMESPACE's first field.
inline constexpr int32_t NAMESPACE_NONE = 0;
inline constexpr int32_t NAMESPACE_NAMED = 1;

// The internal data stream, kept in memory: a sequence of binary commands,
// each its stream_op byte and its fields (numbers as varints, names with their
// length; backend/stream_format.h), written by phase 1 and replayed by the
// later phases. It is kept in blocks (STREAM_BLOCK_SIZE, more for a command
// that needs more), filled in order and never moved, so the stream grows
// without copies; a command never spans two blocks, so a reader checks for a
// block's end once per command.
inline constexpr size_t STREAM_BLOCK_SIZE = 64 * 1024;
struct stream_block {
  std::unique_ptr<char[]> bytes;  // null once phase 4 has read past the block
  size_t used = 0;
  size_t room = 0;
};
extern std::vector<stream_block> data_stream;
// A place in the stream: its block in the high 32 bits, the offset in that
// block in the low ones. stream_end is the place after the last command;
// stream_truncate takes the stream back to such a place (a rollback).
inline constexpr int STREAM_BLOCK_SHIFT = 32;
size_t stream_end();
void stream_truncate(size_t place);
// Frees the stream's room once phase 4 has read it for the last time, so the
// output writers do not hold it too.
void release_data_stream();
// The stream's bytes as one string, and a stream made of such a string, for
// tests that look at or damage the bytes; stream_append_bytes appends raw
// bytes (in one block).
std::string stream_bytes();
void stream_set_bytes(const std::string &bytes);
void stream_append_bytes(const char *bytes, size_t length);

// The command forms of the stream: the op alone, with one, two or four
// numbers, with a name, with a number and a name, and with a name made of a
// prefix and a name.
void stream_command_bare(stream_op op);
void stream_command(stream_op op, int32_t value);
void stream_command_text(stream_op op, const char *text);
void stream_command2(stream_op op, int32_t first, int32_t second);
void stream_command4(stream_op op, int32_t first, int32_t second, int32_t third, int32_t fourth);
void stream_command_int_text(stream_op op, int32_t value, const char *text);
void stream_command_text_pair(stream_op op, const char *prefix, const char *name);
// A BITS command and its field: the width, then the kind and its value or name.
void stream_bits(int32_t width, bits_op kind, int32_t value);
void stream_bits_label(int32_t width, const char *name);
// Two one-number commands in one append (a line mark and the word that
// follows it).
void stream_command_pair(stream_op first_op, int32_t first, stream_op second_op, int32_t second);
// LINE, the line mark of every counted line break.
void stream_line_mark(int32_t line);

// --- Reading the stream back ---------------------------------------------------
// Results of stream_read_command besides SUCCEEDED and FAILED (a short scan:
// the stream is damaged).
inline constexpr int STREAM_END = 2;
inline constexpr int STREAM_UNKNOWN_COMMAND = 3;    // op in the record; the reader passes over its byte alone
inline constexpr int STREAM_UNKNOWN_BITS_KIND = 4;  // kind in bits_kind

// The fields each command carries, by op.
enum field_layout : uint8_t {
  LAYOUT_UNKNOWN,
  LAYOUT_NONE,       // FILE_END
  LAYOUT_INT,        // LINE <line>
  LAYOUT_INT2,       // FILL_8 <count> <value>
  LAYOUT_INT4,       // INCBIN <id> <swap> <skip> <length>
  LAYOUT_NAME,       // LABEL <name>
  LAYOUT_INT_NAME,   // REF_CP1610_BRANCH <control> <name>
  LAYOUT_NAMESPACE,  // NAMESPACE NAMESPACE_NONE, or NAMESPACE_NAMED <name>
  LAYOUT_BITS,       // BITS <width> <bits_op> <value or name>, or BITS BITS_FINISH
};

struct stream_layouts {
  field_layout by_op[256];
  constexpr stream_layouts() : by_op() {
    constexpr struct {
      stream_op op;
      field_layout layout;
    } rows[] = {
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
    for (const auto &row : rows)
      by_op[static_cast<unsigned char>(row.op)] = row.layout;
  }
};
inline constexpr stream_layouts stream_layout_table;

inline field_layout layout_of(stream_op op) { return stream_layout_table.by_op[static_cast<unsigned char>(op)]; }

// One command as read: the letter, its numbers in order, and its name (for
// the commands that carry one). A BITS command keeps its width in numbers[0]
// and its field's kind in bits_kind (NONE for the closing BITS_FINISH);
// the field's number goes to numbers[1], its label to name.
struct stream_record {
  stream_op letter;
  bits_op bits_kind;
  int32_t number_count;
  int32_t numbers[4];
  int32_t name_length;
  const char *name;  // NUL-terminated, in data_stream (valid while the stream is unchanged) or ""
};

// A read position in data_stream: a block and an offset in it. The reader
// keeps the block's bytes and its length as it last looked at them, so that
// the short form needs one end check; at that end it looks again (the stream
// may grow between reads, and the block may be full and the next one begun).
// A reader whose stream may have been taken back or rewritten since its last
// read calls stream_cursor_recheck first (the phase 1 label lookup).
// Phase 4, the last reader, frees each block as it moves past it.
struct stream_cursor {
  const uint8_t *bytes = nullptr;
  size_t offset = 0;
  size_t filled = 0;  // the block's length when last looked at
  size_t block = 0;
  int32_t line = 0;  // the line of the last line mark read
  bool frees_what_it_read = false;
};
// Most line marks are of the line after the last mark's, or of the same line
// again: such a mark is kept in one byte (no op has these values), and the
// reader gives back the LINE command with its line.
inline constexpr uint8_t STREAM_LINE_NEXT = 0x01;
inline constexpr uint8_t STREAM_LINE_SAME = 0x02;
inline void stream_cursor_recheck(stream_cursor *cursor) { cursor->filled = 0; }
// A cursor at a place of stream_end (it reads up to there, for the line of the
// last mark before it), and the place of a cursor.
stream_cursor stream_cursor_at(size_t place);
inline size_t stream_cursor_place(const stream_cursor &cursor) {
  return (cursor.block << STREAM_BLOCK_SHIFT) | cursor.offset;
}

// The short form of a command: an op with one number of one or two bytes
// (line marks, most words and bytes). stream_read_short takes one at the
// cursor with a single end check and returns its op, or returns stream_op{}
// (no op has that value) and leaves the cursor alone. A replay can count such
// a command with no record at all; stream_short_record makes the record that
// stream_read_command would have made of it.
// A number from its zigzag form (backend/stream_format.h).
inline int32_t stream_unzigzag(uint32_t z) { return static_cast<int32_t>((z >> 1) ^ (0U - (z & 1))); }
inline stream_op stream_read_short(stream_cursor *cursor, int32_t *value) {
  const size_t position = cursor->offset;
  if (position + 3 > cursor->filled)
    return stream_op{};
  const uint8_t *const at = cursor->bytes + position;
  if (static_cast<uint8_t>(at[0] - STREAM_LINE_NEXT) <= STREAM_LINE_SAME - STREAM_LINE_NEXT) {
    cursor->line = static_cast<int32_t>(static_cast<uint32_t>(cursor->line) + (at[0] == STREAM_LINE_NEXT ? 1U : 0U));
    *value = cursor->line;
    cursor->offset = position + 1;
    return stream_op::LINE;
  }
  const stream_op op = static_cast<stream_op>(at[0]);
  if (layout_of(op) != LAYOUT_INT || (at[1] >= 0x80 && at[2] >= 0x80))
    return stream_op{};
  const bool one_byte = at[1] < 0x80;
  const uint32_t z = one_byte ? at[1] : (at[1] & 0x7FU) | (static_cast<uint32_t>(at[2]) << 7);
  *value = stream_unzigzag(z);
  if (op == stream_op::LINE)
    cursor->line = *value;
  cursor->offset = position + (one_byte ? 2 : 3);
  return op;
}
inline constexpr char stream_no_name[] = "";
inline void stream_short_record(stream_op op, int32_t value, stream_record *record) {
  record->letter = op;
  record->bits_kind = bits_op::NONE;
  record->number_count = 1;
  record->numbers[0] = value;
  record->name_length = 0;
  record->name = stream_no_name;
}
// Fetches the next command at the cursor: the short form in line, the rest
// through stream_read_command_slow, which reads every command.
int stream_read_command_slow(stream_cursor *cursor, stream_record *record);
inline int stream_read_command(stream_cursor *cursor, stream_record *record) {
  int32_t value = 0;
  const stream_op op = stream_read_short(cursor, &value);
  if (op == stream_op{})
    return stream_read_command_slow(cursor, record);
  stream_short_record(op, value, record);
  return SUCCEEDED;
}
// The text form of the stream, for tests and for looking at a stream: each
// command its letter and its fields, each field and command ended by a blank
// ("k12 y697 +4 bfield "). stream_text renders data_stream from a place
// (what it cannot read ends the text with "?"); stream_append_text appends
// the commands of a text form, and from the first that it cannot read on the
// text as it stands (FAILED), so that a test can damage a stream.
std::string stream_text(size_t from = 0);
int stream_append_text(const std::string &text);
// Whether the command is data, fill, a calculation or a reference, and the
// address units it takes in *size (0 for an assertion; a negative skip moves
// back). Every replay of the stream counts addresses with it.
bool stream_data_size(const stream_record &r, int32_t *size);

// --- The position every replay counts alike -----------------------------------------
struct section_record;
// Phase 3, the phase 1 label lookup and the list-file collector each keep one
// and count every command that moves it by the rules below, so a change to how
// a command counts is made here for all of them. (Phase 4 moves by the bytes
// it writes, which phase 3's sizes must match.)
struct stream_position {
  int32_t file_id = 0;
  int32_t line = 0;
  int32_t address = 0;  // inside the bank, or inside the open section
  int32_t base = 0;
  int32_t bank = 0;
  int32_t slot = 0;
  section_record *section = nullptr;  // the open section
  int32_t section_start = 0;          // its start address
  int32_t return_address = 0;         // the address where it was opened
  int32_t saved_base = 0;
  bool base_saved = false;     // the section replaced the base
  int32_t saved_address = 0;   // SAVE_ADDRESS
  int32_t bits_pending = 0;    // bits of the open .BITS byte
  int32_t instance_start = 0;  // the .DSTRUCT instance's start
  int32_t field_start = 0;
  int32_t field_size = -1;  // -1: no field open
};
// The address units of the data commands whose size is fixed (an assertion
// takes none); -1 for the others, whose size is in their fields or which are
// no data. stream_data_size and stream_count count with it.
struct stream_unit_table {
  int8_t by_op[256];
  constexpr stream_unit_table() : by_op() {
    for (int8_t &units : by_op)
      units = -1;
    for (stream_op op : {stream_op::BYTE, stream_op::CALC_8, stream_op::REF_8, stream_op::REF_8_SECOND,
                         stream_op::CALC_8_EVEN, stream_op::CALC_7, stream_op::REF_8_EVEN, stream_op::REF_NBIT,
                         stream_op::REF_8_BRANCH, stream_op::REF_PC_RELATIVE})
      by_op[static_cast<unsigned char>(op)] = 1;
    for (stream_op op : {stream_op::WORD, stream_op::CALC_16, stream_op::CALC_CP1610_ADDRESS, stream_op::REF_16,
                         stream_op::REF_CP1610_ADDRESS, stream_op::CALC_16_SECOND, stream_op::CALC_13,
                         stream_op::CALC_10, stream_op::REF_16_SECOND, stream_op::REF_16_THIRD, stream_op::REF_13,
                         stream_op::REF_10, stream_op::REF_12_BRANCH})
      by_op[static_cast<unsigned char>(op)] = 2;
    for (stream_op op : {stream_op::VALUE_24, stream_op::CALC_24, stream_op::REF_24})
      by_op[static_cast<unsigned char>(op)] = 3;
    for (stream_op op : {stream_op::VALUE_32, stream_op::CALC_32, stream_op::REF_32, stream_op::CALC_CP1610_BRANCH,
                         stream_op::REF_CP1610_BRANCH})
      by_op[static_cast<unsigned char>(op)] = 4;
    by_op[static_cast<unsigned char>(stream_op::ASSERT)] = 0;
  }
};
inline constexpr stream_unit_table stream_units;

inline int fixed_units_of(stream_op op) { return stream_units.by_op[static_cast<unsigned char>(op)]; }

// Result of stream_count for a command that it leaves to the replay.
inline constexpr int STREAM_NOT_COUNTED = 5;
// Counts one command that moves the position: the file and line marks, origin,
// bank, base, saved addresses, data, fills, skips, .BITS fields and structure
// positions. SUCCEEDED, STREAM_NOT_COUNTED for the other commands, or FAILED
// after the message of a structure field that took more than its size.
// *advanced (may be null) gets the address units the command produced or
// passed over (0 for a mark or a placement).
int stream_count_slow(stream_position *at, const stream_record &r, int32_t *advanced);
// Line marks and the data of a fixed size (most commands) are counted here.
inline int stream_count(stream_position *at, const stream_record &r, int32_t *advanced) {
  const int units = fixed_units_of(r.letter);
  if (units >= 0) {
    at->address += units;
    if (advanced != nullptr)
      *advanced = units;
    return SUCCEEDED;
  }
  if (r.letter == stream_op::LINE) {
    at->line = r.numbers[0];
    if (advanced != nullptr)
      *advanced = 0;
    return SUCCEEDED;
  }
  return stream_count_slow(at, r, advanced);
}
// stream_count for a command read by stream_read_short: counts a line mark or
// data of a fixed size alike and says so; false (nothing counted) for the
// other commands.
inline bool stream_count_short(stream_position *at, stream_op op, int32_t value) {
  const int units = fixed_units_of(op);
  if (units >= 0) {
    at->address += units;
    return true;
  }
  if (op == stream_op::LINE) {
    at->line = value;
    return true;
  }
  return false;
}
// Where a section starts: the FREE kinds at 0, else its start address once
// fixed, else the address given with it, else its ORG option, else the
// running address.
int32_t section_start_address(const section_record *section, int32_t given, int32_t running);
// Opens the section at start: the running address and base are kept for its
// end, and its own base (when it has one) replaces the running one.
void stream_enter_section(stream_position *at, section_record *section, int32_t start);
// Closes the open section and returns its size; the address continues after
// it (advance_origin) or where it was opened.
int32_t stream_leave_section(stream_position *at);

int phase_2();
int internal_phase_1();
int listfile_collect();
int internal_phase_2();
// With -v2 (summary) or -v (detail): the ROM and RAM usage of an object, or
// the sections of a library; printed last in phase 4.
int print_usage_report();

// The global label table of phases 3 and 4 (created at start-up).
struct hash_map;
extern hash_map *global_labels_map;

struct section_record;

// --- Labels (made by phase 3) --------------------------------------------------
inline constexpr int LABEL_KIND_LABEL = 0;       // "L"
inline constexpr int LABEL_KIND_SYMBOL = 1;      // "Y" (.SYMBOL)
inline constexpr int LABEL_KIND_BREAKPOINT = 2;  // "Z" (.BREAKPOINT), empty name

// A name kept by the back end's tables: a read-only copy in blocks that
// free_backend_tables frees. assign copies a text; false when memory runs
// out (the name is then unchanged).
struct stored_name {
  const char *text = "";
  bool assign(const char *name);
  stored_name &operator=(const char *name) {
    assign(name);
    return *this;
  }
  const char *c_str() const { return text; }
  size_t size() const;
  bool empty() const { return text[0] == 0; }
  char operator[](size_t index) const { return text[index]; }
};

// One per L, Y or Z command, in definition order. The label maps point at
// these entries and use the name as their key, so a name never changes once
// the entry is in a map. Entries are made by new_label_entry.
struct label_entry {
  stored_name name;  // final: child label, namespace and macro context applied
  section_record *section = nullptr;
  label_entry *next = nullptr;
  int32_t section_id = 0;  // 0 outside sections
  int32_t address = 0;     // section offset inside a section, else the address inside the bank
  int32_t bank = 0;
  int32_t slot = 0;
  int32_t base = 0;
  int32_t file_id = 0;
  int32_t line = 0;
  uint8_t section_open = 0;  // 1 if defined inside a section
  uint8_t alive = 1;         // 0 once the label's section is discarded
  uint8_t kind = LABEL_KIND_LABEL;
};
// A fresh entry with a copy of the name, not yet in the list (null when
// memory runs out); free_backend_tables frees the entries of the list.
label_entry *new_label_entry(const char *name);
// The label list, in definition order (owned here; freed by free_backend_tables).
extern label_entry *labels_first;
extern label_entry *labels_last;

// --- Unknown references (made by phase 4) -----------------------------------
// Reference kind codes, as stored in object and library files.
inline constexpr int REFERENCE_16BIT = 0;            // r
inline constexpr int REFERENCE_8BIT = 1;             // R
inline constexpr int REFERENCE_8BIT_SECOND = 2;      // Q
inline constexpr int REFERENCE_24BIT = 3;            // q
inline constexpr int REFERENCE_16BIT_THIRD = 4;      // M
inline constexpr int REFERENCE_13BIT = 5;            // n
inline constexpr int REFERENCE_32BIT = 6;            // V
inline constexpr int REFERENCE_BITS = 7;             // + with b
inline constexpr int REFERENCE_8BIT_EVEN = 8;        // *
inline constexpr int REFERENCE_16BIT_SECOND = 9;     // ?
inline constexpr int REFERENCE_NBIT = 10;            // W
inline constexpr int REFERENCE_10BIT = 11;           // K
inline constexpr int REFERENCE_8BIT_BRANCH = 12;     // l
inline constexpr int REFERENCE_12BIT_BRANCH = 13;    // m
inline constexpr int REFERENCE_PC_RELATIVE = 14;     // @
inline constexpr int REFERENCE_CP1610_ADDRESS = 15;  // F
inline constexpr int REFERENCE_CP1610_BRANCH = 16;   // (

// Calculation kind codes (a stack's type once phase 4 has placed it).
inline constexpr int CALCULATION_8BIT = 0;   // c
inline constexpr int CALCULATION_16BIT = 1;  // C
inline constexpr int CALCULATION_24BIT = 2;  // T
inline constexpr int CALCULATION_NOT_PLACED = 3;
inline constexpr int CALCULATION_13BIT = 4;            // N
inline constexpr int CALCULATION_32BIT = 5;            // U
inline constexpr int CALCULATION_BITS = 6;             // + with c
inline constexpr int CALCULATION_8BIT_EVEN = 7;        // -
inline constexpr int CALCULATION_16BIT_SECOND = 8;     // !
inline constexpr int CALCULATION_10BIT = 9;            // H
inline constexpr int CALCULATION_7BIT = 10;            // a
inline constexpr int CALCULATION_ASSERT = 11;          // ~
inline constexpr int CALCULATION_CP1610_ADDRESS = 12;  // {
inline constexpr int CALCULATION_CP1610_BRANCH = 13;   // )

// A reference phase 4 leaves to the linker, in creation order. The small
// fields are stored in one byte each: the files carry only their low byte.
struct unknown_reference {
  stored_name name;  // mangled and namespace-qualified
  int32_t file_id = 0;
  int32_t line = 0;
  int32_t section_id = 0;  // 0 outside sections
  int32_t address = 0;     // section write offset inside a section, else pc
  int32_t base = 0;
  int32_t bank = 0;
  uint8_t kind = 0;     // REFERENCE_ code
  uint8_t special = 0;  // control byte, top bits, nibble, swap mark 4 or the "v" value
  uint8_t section_open = 0;
  uint8_t slot = 0;
  uint8_t bit_position = 0;  // .BITS: bits already used in the current byte
  uint8_t bit_count = 0;     // .BITS: bits to define; kind 10: width
  uint8_t list = 0;          // REFERENCE_LIST_ once linked into a list, 0 before
};
// The ordinary list and the list of references made inside BANKHEADER. The
// records sit in blocks in the order they were made (owned here; freed by
// free_backend_tables), and a record's list byte says which list it is in,
// so a list is walked over the blocks without links.
inline constexpr uint8_t REFERENCE_LIST_ORDINARY = 1;
inline constexpr uint8_t REFERENCE_LIST_BANKHEADER = 2;
// A fresh record (null when memory runs out). Records are made in blocks, as
// a program leaves tens of thousands of references; one that is not linked
// into a list is handed back with give_back_reference_record.
unknown_reference *new_reference_record();
void give_back_reference_record(unknown_reference *reference);
// Appends the record (the last one made) to a list.
void link_reference(unknown_reference *reference, uint8_t list);
// The references in a list.
int32_t reference_count(uint8_t list);
// The list's next reference after *position (0 before the first; the walk
// moves it on); null after the last.
unknown_reference *next_reference(uint8_t list, size_t *position);

// --- Label names shared by phases 3 and 4 ------------------------------------
// Anonymous names ("__", "_b", "-", "+++", "x", "aaa:x" ...) stay out of the
// label maps and get no namespace.
int is_anonymous_label(const char *name);
// Number of leading '@' characters, at most 10.
int child_label_level(const char *name);

struct macro_record;
// One macro invocation's label context: the parents of child labels per
// nesting level and the macro whose local or unnamed labels it isolates.
struct label_context {
  label_entry *parents[10] = {};
  const macro_record *macro = nullptr;  // none for the outermost context
  int32_t counter = 0;
  label_context *enclosing = nullptr;
};
// The innermost context; the outermost one always exists.
extern label_context *current_label_context;
// Back to the outermost context (parents cleared) and the counter to 0.
void reset_label_contexts();
int push_label_context(const macro_record *macro);
void pop_label_context();

// The child-label step: with n leading '@', the nearest parent below level n
// gives the prefix. *was_child tells whether a parent was found. FAILED after
// the MANGLE_LABEL message (file and line for the message).
int mangle_label(std::string *name, label_entry *const parents[10], int *was_child, int32_t file_id, int32_t line);
// "namespace.name"; FAILED after the ADD_NAMESPACE message.
int add_namespace(std::string *name, const std::string &name_space, int32_t file_id, int32_t line);
// Appends ":<source>_<macro>_<counter>" when the innermost context isolates
// this kind of name; FAILED after the message about the buffer.
int add_label_context(std::string *name, int32_t file_id, int32_t line);

// --- Phase 3 -----------------------------------------------------------------
// List-file items counted outside sections (inside, each section counts its own).
extern int32_t global_list_items;

// --- Phase 4 -------------------------------------------------------------------
// Size of the description buffer of the current write.
inline constexpr int DESCRIPTION_BUFFER_SIZE = 7165;
// The text of the current write ("file:line: Writing a byte"), printed under
// a failing bound check.
extern char description_buffer[DESCRIPTION_BUFFER_SIZE];

// One byte at the output position / one byte reserved for the linker.
int mem_insert(int32_t byte);
int mem_insert_padding();

// Output writers, called at the end of phase 4 unless dry_run. They read the
// label list, both reference lists, the sections (alive, kind, start_address,
// image), the ROM image and usage map and the stack registry.
int write_object_file();
int write_library_file();

// Frees the label list and both reference lists (exit clean-up).
void free_backend_tables();

// --- Object and library file encodings ------------------------------------------
// A file being built. Its bytes gather in memory; once start_output_file has
// named where it goes, every SPILL_SIZE bytes go on to a temporary file beside
// it, so only the tail is held. commit_output_file puts the whole file in
// place in one step; a file that is never committed leaves nothing behind
// (the destructor removes the temporary).
struct output_bytes {
  static constexpr size_t SPILL_SIZE = 256 * 1024;
  std::vector<uint8_t> bytes;  // not yet in the temporary file
  std::string target;          // the file the name finally stands for (links followed)
  std::string temporary;       // the temporary's name once it exists
  int fd = -1;                 // the temporary, while open
  bool spill = false;          // the bytes may go on to the temporary (off when it cannot be made)
  bool write_failed = false;   // a spill could not be written: commit reports it

  output_bytes() = default;
  output_bytes(const output_bytes &) = delete;
  output_bytes &operator=(const output_bytes &) = delete;
  ~output_bytes();
  void push_back(uint8_t byte) {
    bytes.push_back(byte);
    if (bytes.size() >= SPILL_SIZE && spill)
      spill_bytes(nullptr, 0);
  }
  void append(const uint8_t *data, size_t size);
  // Writes what is held, then size bytes at data, to the temporary.
  void spill_bytes(const uint8_t *data, size_t size);
};
// Names the file the bytes will become (before the first byte is put).
void start_output_file(output_bytes &out, const std::string &path);
void put_byte(output_bytes &out, int32_t value);       // the low 8 bits
void put_int32(output_bytes &out, int32_t value);      // most significant byte first
void put_double(output_bytes &out, double value);      // IEEE 754 binary64, least significant byte first
void put_string(output_bytes &out, const char *text);  // the characters and a NUL
void put_text(output_bytes &out, const char *text);    // no terminator: the next field ends it
// Writes the bytes to a temporary file beside path and renames it into
// place, so a failure leaves neither a partial file nor a damaged old one.
// path is the name start_output_file was given, if it was called.
int commit_output_file(const std::string &path, output_bytes &bytes);

// The records both file kinds share (they print the export messages).
void put_source_files(output_bytes &out);
void put_exports(output_bytes &out);
struct stack;
void put_stack_items(output_bytes &out, const stack *s);
// with_placement: the object file's slot, bank and base fields.
void put_stacks(output_bytes &out, bool with_placement);
void put_assertions(output_bytes &out, bool with_placement);
void put_label_sizes(output_bytes &out);
void put_ordering_requests(output_bytes &out);
// The stacks the files carry: neither computed (in_function_body) nor assertions.
bool stack_is_written(const stack *s);
// FAILED (with a message) when a count kept in one byte would not fit:
// the slots (object files only) or the items of a stack.
int check_one_byte_counts(bool with_slots);

// --- List-file information (-i) ---------------------------------------------------
// A source line ('k') or a change of source file ('f', the file id in values[0]).
struct listfile_item {
  char command = 'k';
  int32_t values[10] = {};  // 'k': 7 values inside a section, 10 outside
};
// What listfile_collect gathers: the items outside sections, and the items
// of each section indexed by section id.
extern std::vector<listfile_item> listfile_global_items;
extern std::vector<std::vector<listfile_item>> listfile_section_items;
struct section_record;
// The outside block: count and items. Without -i the files hold a zero count.
int listfile_globals_write(output_bytes &out);
// The block of one section (the writers call it with -i when the section
// counted list items): a present byte, then count and items unless RAM.
int listfile_block_write(output_bytes &out, const section_record *section);
// Item 9 of both files, and the end of a section record: the blocks above
// with -i, else a zero count or a single 0 byte.
int put_list_globals(output_bytes &out);
int put_section_list_data(output_bytes &out, const section_record *section);
