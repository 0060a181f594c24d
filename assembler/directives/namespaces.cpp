// The namespaces that .INCLUDE and .SECTION name.
#include "directives.h"

hash_map *namespaces_map = nullptr;  // namespace name -> its label map; made at start-up
