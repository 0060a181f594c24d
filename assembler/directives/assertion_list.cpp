// The assertions that phase 1 leaves to the linker.
#include "directives.h"

std::vector<assertion_record> assertion_list;  // .ASSERT with ldwarning/lderror appends; the writers read it
