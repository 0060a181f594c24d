// Section records by id for the phases that replay the data stream. The
// section list is complete by then; walking it for every "S" command would
// make a program of many sections quadratic.
#pragma once

#include <cstddef>
#include <vector>

#include "directives.h"

struct section_index {
  std::vector<section_record *> by_id;

  // The first record of each id, as find_section_by_id finds it. Ids are
  // handed out from 1 in order; an id far outside that range is left to the
  // list walk rather than sizing the table by it.
  void build() {
    by_id.clear();
    size_t count = 0;
    for (const section_record *s = sections_first; s != nullptr; s = s->next)
      count++;
    by_id.assign(2 * count + 2, nullptr);
    for (section_record *s = sections_first; s != nullptr; s = s->next)
      if (s->id > 0 && static_cast<size_t>(s->id) < by_id.size() && by_id[static_cast<size_t>(s->id)] == nullptr)
        by_id[static_cast<size_t>(s->id)] = s;
  }

  section_record *find(int32_t id) const {
    if (id > 0 && static_cast<size_t>(id) < by_id.size() && by_id[static_cast<size_t>(id)] != nullptr)
      return by_id[static_cast<size_t>(id)];
    return find_section_by_id(id);
  }
};
