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
// "<letter><value> " and "<letter><text> "
void stream_command(char letter, int32_t value);
void stream_command_text(char letter, const char *text);

int phase_2();
int internal_phase_1();
int listfile_collect();
int internal_phase_2();

// The global label table of phases 3 and 4 (created at start-up).
struct hash_map;
extern hash_map *global_labels_map;
