// Placeholder: the .IF, .MACRO and .BLOCK handlers that fill these are being
// built elsewhere; their owners take these globals over and delete this file.
#include "directives.h"

int32_t if_depth = 0;                   // .IF levels open; the conditional directives change it
macro_record *macros_first = nullptr;   // every macro in definition order; .MACRO appends
block_record *blocks_newest = nullptr;  // every block, newest first; .BLOCK prepends
int32_t open_block_count = 0;           // .BLOCK counts up, .ENDB down

macro_record *find_macro_by_id(int32_t id) {
  for (macro_record *m = macros_first; m != nullptr; m = m->next)
    if (m->id == id)
      return m;
  return nullptr;
}

block_record *find_block_by_id(int32_t id) {
  for (block_record *b = blocks_newest; b != nullptr; b = b->next)
    if (b->id == id)
      return b;
  return nullptr;
}
