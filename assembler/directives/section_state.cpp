// The section list and the section-open state that phase 1 keeps; the
// .SECTION, .RAMSECTION and .ENDS handlers change them.
#include "directives.h"

section_record *sections_first = nullptr;  // every section, in definition order
section_record *sections_last = nullptr;   // the newest; the open one while section_open
int32_t section_open = 0;
int32_t bankheader_open = 0;
int32_t ramsection_body_open = 0;
int32_t inside_dstruct = 0;  // a .DSTRUCT ... VALUES block is open
int32_t section_id_counter = 1;
int32_t auto_priority_counter = 65535;
int32_t saved_base = -1;  // the base a section's BASE option replaced; .ENDS puts it back
int32_t base_saved = 0;   // saved_base holds a base (which may itself be -1)
placement_link *placement_links = nullptr;

section_record *find_section_by_id(int32_t id) {
  for (section_record *s = sections_first; s != nullptr; s = s->next)
    if (s->id == id)
      return s;
  return nullptr;
}
