// Back end: the internal data stream and phases 2 to 4.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared.h"

// The internal data stream, kept in memory: one long line of short text
// commands ("k12 y697 "), written by phase 1 and replayed by the later phases.
extern std::string data_stream;

void stream_put(const char *text);
void stream_put_char(char c);
void stream_put_int(int32_t value);
// The command forms of the stream, each with its trailing blank:
// "<letter> ", "<letter><value> ", "<letter><text> ", "<letter><a> <b> ",
// "<letter><a> <b> <c> <d> ", "<letter><value> <text> " and
// "<letter><prefix><name> " (prefix and name as one token).
void stream_command_bare(char letter);
void stream_command(char letter, int32_t value);
void stream_command_text(char letter, const char *text);
void stream_command2(char letter, int32_t first, int32_t second);
void stream_command4(char letter, int32_t first, int32_t second, int32_t third, int32_t fourth);
void stream_command_int_text(char letter, int32_t value, const char *text);
void stream_command_text_pair(char letter, const char *prefix, const char *name);

// --- Reading the stream back ---------------------------------------------------
// Results of stream_read_command besides SUCCEEDED and FAILED (a short scan:
// the stream is damaged).
inline constexpr int STREAM_END = 2;
inline constexpr int STREAM_UNKNOWN_COMMAND = 3;    // letter in the record
inline constexpr int STREAM_UNKNOWN_BITS_KIND = 4;  // sub-letter in bits_kind

// One command as read: the letter, its numbers in order, and its name (for
// the commands that carry one). A "+" field keeps its width in numbers[0] and
// its sub-command in bits_kind ('a', 'b', 'c', or 0 for the closing "+999 ");
// the sub-command's number goes to numbers[1], its label to name.
struct stream_record {
  char letter;
  char bits_kind;
  int32_t number_count;
  int32_t numbers[4];
  int32_t name_length;
  char name[MAX_NAME_LENGTH + 1];
};

// A read position in data_stream. Readers that replay from the start set
// position to 0; the phase 1 label lookup keeps its cursor between calls.
// The stream may grow between reads: the cursor holds an index, not a pointer.
struct stream_cursor {
  size_t position = 0;
};

// Fetches the next command at the cursor; blanks are skipped as no-ops.
int stream_read_command(stream_cursor *cursor, stream_record *record);

int phase_2();
int internal_phase_1();
int listfile_collect();
int internal_phase_2();

// The global label table of phases 3 and 4 (created at start-up).
struct hash_map;
extern hash_map *global_labels_map;

// --- Object and library file encodings ------------------------------------------
// A file is built whole in memory, then committed in one step.
using output_bytes = std::vector<uint8_t>;
void put_byte(output_bytes &out, int32_t value);   // the low 8 bits
void put_int32(output_bytes &out, int32_t value);  // most significant byte first
void put_double(output_bytes &out, double value);  // IEEE 754 binary64, least significant byte first
void put_string(output_bytes &out, const char *text);  // the characters and a NUL
void put_text(output_bytes &out, const char *text);    // no terminator: the next field ends it
// Writes the bytes to a temporary file beside path and renames it into
// place, so a failure leaves neither a partial file nor a damaged old one.
int commit_output_file(const std::string &path, const output_bytes &bytes);

// The records both file kinds share (they print the export messages).
void put_source_files(output_bytes &out);
void put_exports(output_bytes &out);
struct stack;
void put_stack_items(output_bytes &out, const stack *s);
void put_label_sizes(output_bytes &out);
void put_ordering_requests(output_bytes &out);
// The stacks the files carry: neither computed (in_function_body) nor assertions.
bool stack_is_written(const stack *s);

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
