// The call stack that error traces print: one entry per macro call and per
// included file in progress, newest last.
#include <cstring>

#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

std::vector<call_stack_entry> call_stack;  // pushed by .CHANGEFILE and macro calls

int call_stack_push() {
  if (active_files.empty())
    return SUCCEEDED;
  const active_file &current = active_files.back();
  const char *name = get_file_name(current.file_id);
  if (std::strlen(name) > static_cast<size_t>(MAX_NAME_LENGTH)) {
    report_error(error_type::ERROR,
                 "The source file name \"%s\" is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH "
                 "in shared.h and recompile ZEB.\n",
                 name, MAX_NAME_LENGTH);
    return FAILED;
  }
  const char *macro = active_macro_name();
  call_stack.push_back(call_stack_entry{name, current.line, macro != nullptr ? macro : ""});
  return SUCCEEDED;
}

int call_stack_item_pop() {
  if (call_stack.empty()) {
    report_error(error_type::ERROR,
                 "Calling _call_stack_item_pop(), but the call stack is empty! Please submit a bug report!\n");
    return FAILED;
  }
  call_stack.pop_back();
  return SUCCEEDED;
}
