// Placeholder until the substitution, macro-argument and namespace rules are
// built: outside macros and namespaces these rewrites change nothing, and
// that is all the readers meet so far (macro_depth stays 0 and no namespace
// is ever active). The readers already call every hook at its place.
#include <cstring>

#include "driver.h"
#include "lexer.h"

int expand_macro_arguments_nested(char *, int *whole_kind, double *) {
  if (whole_kind != nullptr) *whole_kind = NUMBER_LABEL;
  return SUCCEEDED;
}

int substitute_braces(int, char *text, int32_t *length) {
  int32_t size = length != nullptr ? *length : static_cast<int32_t>(strlen(text));
  if (memchr(text, '{', size) == nullptr) return SUCCEEDED;
  if (size >= MAX_NAME_LENGTH + 1) {
    report_error(error_type::INPUT_NUMBER, "Buffer for substitution is too small! Please submit a bug report!\n");
    return FAILED;
  }
  return SUCCEEDED;
}

int labels_get_namespace() { return 0; }

int add_namespace_to_a_label(char *, int, int) { return SUCCEEDED; }

int apply_macro_local_prefix(int, char *, int) { return SUCCEEDED; }

