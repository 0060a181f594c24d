// The label tables that phases 3 and 4 fill.
#include "backend.h"

hash_map *global_labels_map = nullptr;  // full label name -> label entry; made at start-up
