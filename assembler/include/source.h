// Source input: the program text, the file registry, the active-file stack,
// line accounting and the file search.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shared.h"

// The whole program text read so far (main file plus spliced includes).
extern char *source_text;
extern int32_t source_size;
extern int32_t source_cursor;

struct file_record {
  std::string name;   // as the file search opened it
  int32_t id;         // from 1, one per opening
  uint32_t checksum;  // CRC-32 of the raw bytes
};
extern std::vector<file_record> file_registry;
// Whether a name is that of the main file or of any source file read so far
// (the same name, or another name for the same file): no output may be
// written over it.
bool names_a_source_file(const std::string &name);

// One per file being read; the last entry is the current source position.
struct active_file {
  int32_t file_id;
  int32_t line;
  std::string name_space;  // empty for none
  // Whether the line break in front of this file's start marker was counted
  // for the file below (numbering may be off); .E takes it back only then.
  int32_t opening_break_counted = 0;
};
extern std::vector<active_file> active_files;
// The line being read: that of the innermost file, 0 before any is open.
inline int32_t current_line() { return active_files.empty() ? 0 : active_files.back().line; }
extern int32_t open_file_depth;
extern int32_t include_isolation_level;
extern int32_t at_line_start;
extern int32_t line_numbering_enabled;  // .M toggles it

// Reads, normalises and wraps a file. The main file (while source_text is
// still null) becomes the whole text; later files are spliced in at
// source_cursor, which stays where it was, so the start marker is read next.
// For exact line numbers the caller leaves the cursor on the line break that
// ends the including line: the marker's leading line break is counted for the
// including file and .E takes it back.
// With reuse_read_text (an include that nothing will read again: the caller
// runs no macro and no repetition) the piece may instead take the place of
// text already read after source_text_kept_end: it then ends at the cursor,
// which moves back to its start, the text after it stays where it was, and
// *inserted_size is 0. The byte before the piece is the one that stood before
// the cursor.
int include_file(const char *name, int32_t *inserted_size, const char *name_space, int use_name_as_is,
                 int reuse_read_text = 0);
// The text before source_text_kept_end may be read again (a macro body is
// read from its place at every call); an include never overwrites it.
extern int32_t source_text_kept_end;
// Keeps the text before position (source_text_kept_end grows to it).
void keep_source_text_before(int32_t position);
const char *get_file_name(int32_t file_id);
// Writes at most (raw_end - raw_start) bytes to destination; file_name is
// only for the message about an unterminated block comment.
int normalize_source(const char *raw_start, const char *raw_end, char *destination, int32_t *length,
                     const char *file_name);
// Every reader that consumes a line break of source_text calls this.
void count_line_break();

// --- File search ------------------------------------------------------------
// The directory prefix of .INCDIR, ending in "/"; empty for none.
extern std::string incdir_directory;
// The directory part of the last file opened through a prefix (LATESTDIR).
extern std::string latest_directory;
// The name under which find_file opened its last file.
extern std::string full_name;
// 1 when find_file's last success was a -MG stand-in (an empty temporary
// file) for a file that is nowhere to be found; full_name is then the name
// as asked for.
extern int32_t find_file_faked;
int find_file(const char *name, FILE **file, int use_name_as_is, const char *mode);

void free_source_tables();
// Frees the program text once phase 1 is over: the later phases read only
// the data stream and the tables.
void release_source_text();

// The internal file markers. The cursor stands just after the marker's name;
// the .E handler returns END_OF_SOURCE when the main file has ended.
int process_changefile_marker();
int process_end_file_marker();

// --- Binary includes ------------------------------------------------------------
// The files .INCBIN read, in first-use order; the position is the binary id
// that the "D" stream command names. Phase 4 copies bytes from data.
struct incbin_record {
  std::string name;
  std::vector<uint8_t> data;
  int32_t faked = 0;  // a -MG stand-in: zero bytes, grown to what is asked of it
};
extern std::vector<incbin_record> incbin_files;
// The binary id of the file that find_file opens for name (read whole and
// appended on first use; a name already in the list is not read again).
int load_binary_file(const char *name, int use_name_as_is, int32_t *binary_id);
void free_binary_files();

// The other files the assembly read, under the names they were opened as,
// in first-use order: the dependency rules list them after the sources and
// the binary includes.
extern std::vector<std::string> stringmap_file_names;  // .STRINGMAPTABLE
extern std::vector<std::string> fopen_file_names;      // .FOPEN
// The ROM image that .BACKGROUND read, as it was opened; empty for none.
extern std::string background_file_name;
