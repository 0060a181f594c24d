// Back end: the internal data stream and phases 2 to 4.
#pragma once

#include <cstdint>
#include <string>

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
