// Directives: the dispatcher and the state that the handlers keep.
#pragma once

#include "shared.h"

struct hash_map;
// Known namespaces: name -> per-namespace label table (made at start-up).
extern hash_map *namespaces_map;
