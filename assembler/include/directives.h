// Directives: the dispatcher and the state that the handlers keep.
#pragma once

#include <cstdint>

#include "shared.h"

struct hash_map;
// Known namespaces: name -> per-namespace label table (made at start-up).
extern hash_map *namespaces_map;

// The open section (sections are not built yet: placeholders in
// assembler/expressions/pending_functions.cpp keep no section open).
extern int32_t section_status;  // 1 while a section is open, else 0
extern int32_t section_id;      // id of the open section, 0 when none
