// Placeholder until source loading is built: the program text stays empty.
#include "source.h"

#include "backend.h"

char *source_text = nullptr;
int32_t source_size = 0;
int32_t source_cursor = 0;
std::vector<file_record> file_registry;
std::vector<active_file> active_files;
int32_t open_file_depth = 0;
int32_t include_isolation_level = 0;
int32_t at_line_start = 1;
int32_t line_numbering_enabled = 1;

int include_file(const char *, int32_t *inserted_size, const char *, int) {
  *inserted_size = 0;
  return FAILED;
}

const char *get_file_name(int32_t) { return "GET_FILE_NAME: Internal error."; }

int normalize_source(const char *, const char *, char *, int32_t *length, const char *) {
  *length = 0;
  return FAILED;
}

void count_line_break() {
  at_line_start = 1;
  if (line_numbering_enabled && !active_files.empty())
    stream_command('k', ++active_files.back().line);
}

int find_file(const char *, FILE **file, int, const char *) {
  *file = nullptr;
  return FAILED;
}

void free_source_tables() {}
int process_changefile_marker() { return FAILED; }
int process_end_file_marker() { return FAILED; }
