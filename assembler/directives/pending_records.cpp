// Placeholder: the .MACRO handlers that fill these are being built elsewhere;
// their owner takes these globals over and deletes this file.
#include "directives.h"

macro_record *macros_first = nullptr;   // every macro in definition order; .MACRO appends

macro_record *find_macro_by_id(int32_t id) {
  for (macro_record *m = macros_first; m != nullptr; m = m->next)
    if (m->id == id)
      return m;
  return nullptr;
}
