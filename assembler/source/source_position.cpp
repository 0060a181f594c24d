// The current source position: the active-file stack and the line
// accounting. Every consumed line break of source_text comes through
// count_line_break, so the current file's line number and the "k" line
// markers of the data stream stay in step with the source.
#include "backend.h"
#include "source.h"

std::vector<active_file> active_files;  // pushed by .CHANGEFILE, popped by .E; the last is the current file
int32_t open_file_depth = 0;            // records on active_files, kept by the markers
int32_t include_isolation_level = 0;    // set by .CHANGEFILE, lowered by .E (and .ENDASM)
int32_t at_line_start = 1;              // set here, cleared by the readers when they skip a blank
int32_t line_numbering_enabled = 1;     // flipped by .M

void count_line_break() {
  at_line_start = 1;
  // Before the main file's start marker there is no current file to count for.
  if (line_numbering_enabled == 0 || active_files.empty())
    return;
  active_file &current = active_files.back();
  current.line++;
  stream_line_mark(current.line);
}
