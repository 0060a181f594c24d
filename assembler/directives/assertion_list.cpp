// The assertions that phase 1 leaves to the linker.
#include "directive_handlers.h"
#include "directives.h"

std::vector<assertion_record> assertion_list;  // .ASSERT with ldwarning/lderror appends; the writers read it

// The records hold stacks that the stack registry owns and frees.
void free_assertions() { assertion_list.clear(); }
