// Placeholder: the call stack of macro calls and includes in progress. The
// macro runtime is not built yet, so no macro is ever being expanded; the
// macro runtime takes these over and replaces this file.
#include "lexer.h"
#include "phase1.h"

std::vector<call_stack_entry> call_stack;  // pushed by .CHANGEFILE and macro calls
int32_t macro_depth = 0;                    // changed by the macro runtime only

const char *active_macro_name() { return nullptr; }

int get_macro_argument(int32_t, macro_argument_view *) { return FAILED; }

void shift_running_positions(int32_t, int32_t) {}
