// Placeholder until built-in functions and user functions are built: the
// parser already hands every function call here, which reports it as not
// supported yet. Each piece moves to its own file when it is built.
#include <cctype>

#include "driver.h"
#include "expressions.h"

namespace {

// The names the parser recognises before a '('.
const char *const builtin_function_names[] = {
    "abs",         "cos",          "sin",
    "tan",         "log",          "log10",
    "cosh",        "sinh",         "tanh",
    "acos",        "asin",         "atan",
    "sign",        "round",        "ceil",
    "floor",       "sqrt",         "lobyte",
    "hibyte",      "loword",       "hiword",
    "paword",      "slotbase",     "min",
    "max",         "pow",          "atan2",
    "slotaddress", "clamp",        "bank",
    "slot",        "base",         "bankbyte",
    "orga",        "org",          "accu",
    "index",       "align",        "adl",
    "asc",         "random",       "is",
    "get",         "defined",      "exists",
    "blank",       "tcount",       "match",
    "xmatch",      "definedmacro", "definedfunction",
    "substring",   "mid",          "left",
    "right",
};

bool equal_ignoring_case(const char *a, const char *b) {
  for (; *a != 0 && *b != 0; a++, b++)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == 0 && *b == 0;
}

}  // namespace

int find_builtin_function(const char *name) {
  int count = static_cast<int>(sizeof(builtin_function_names) / sizeof(builtin_function_names[0]));
  for (int i = 0; i < count; i++)
    if (equal_ignoring_case(name, builtin_function_names[i]))
      return i;
  return -1;
}

int read_builtin_function(int function, stack_item *, int32_t *, int32_t, int32_t *) {
  report_error(error_type::STACK_CALCULATE, "Built-in function \"%s()\" is not supported yet.\n",
               builtin_function_names[function]);
  return FAILED;
}

int call_user_function(const char *name, int32_t *) {
  report_error(error_type::STACK_CALCULATE, "Calling \"%s()\": user functions are not supported yet.\n",
               name);
  return FAILED;
}

