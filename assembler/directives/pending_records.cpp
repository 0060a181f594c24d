// Placeholder: the .IF and .MACRO handlers that fill these are being built
// elsewhere; their owners take these globals over and delete this file.
#include "directives.h"

int32_t if_depth = 0;                   // .IF levels open; the conditional directives change it
macro_record *macros_first = nullptr;   // every macro in definition order; .MACRO appends

macro_record *find_macro_by_id(int32_t id) {
  for (macro_record *m = macros_first; m != nullptr; m = m->next)
    if (m->id == id)
      return m;
  return nullptr;
}
