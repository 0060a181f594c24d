// Namespaces in front of names ("ns.name") and the child-label prefix that
// CHILDLABELS macros give the labels of their bodies.
#include <cstdio>
#include <cstring>
#include <string>

#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

int32_t namespacing_suppressed = 0;  // set around names that never take a namespace
int32_t force_namespace = 0;         // set by the definition directives

namespace {

constexpr char NAMESPACE_TOO_LONG[] =
    "The label with the namespace is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH in "
    "shared.h and recompile ZEB.\n";

// The running macro invocation's record fields, or false outside macros.
bool current_macro(macro_argument_view *view) { return macro_depth > 0 && get_macro_argument(0, view) == SUCCEEDED; }

bool has_isolation_namespace(const macro_argument_view &view) {
  return view.isolation_namespace != nullptr && view.isolation_namespace[0] != '\0';
}

bool is_argument_kind_name(const char *name) {
  static const char *const kinds[] = {"ARG_IMMEDIATE", "ARG_NUMBER", "ARG_LABEL", "ARG_STRING",
                                      "ARG_PENDING_CALCULATION"};
  for (const char *kind : kinds)
    if (std::strcmp(name, kind) == 0)
      return true;
  return false;
}

const char *current_file_namespace() {
  if (active_files.empty())
    return "";
  return active_files.back().name_space.c_str();
}

// Whether the name carries a namespace already: the part before its first
// "." (unless that dot starts a trailing ".length" or ".length_utf8") is a
// known namespace.
bool has_known_namespace(const char *name) {
  const char *dot = std::strchr(name, '.');
  if (dot == nullptr || dot == name)
    return false;
  if (compare_ignoring_case(dot, ".length") == 0 || compare_ignoring_case(dot, ".length_utf8") == 0)
    return false;
  return is_known_namespace(name, static_cast<size_t>(dot - name)) != 0;
}

// The length of a trailing ".length" or ".length_utf8" (any case), or 0.
size_t length_suffix(const char *name) {
  const size_t length = std::strlen(name);
  if (length > 12 && compare_ignoring_case(name + length - 12, ".length_utf8") == 0)
    return 12;
  if (length > 7 && compare_ignoring_case(name + length - 7, ".length") == 0)
    return 7;
  return 0;
}

}  // namespace

int labels_get_namespace() {
  if (namespacing_suppressed)
    return 0;
  if (include_isolation_level > 0 || force_namespace)
    return 1;
  // the running macro's record, without making the whole argument view
  const macro_record *macro = running_macro();
  if (macro != nullptr && macro->isolation_namespace.c_str()[0] != '\0')
    return 1;
  return 0;
}

int add_namespace_prefix(char *name, int capacity, const char *what, const char *name_space) {
  std::string result = std::string(name_space) + "." + name;
  if (result.size() >= static_cast<size_t>(capacity) || result.size() >= static_cast<size_t>(MAX_NAME_LENGTH)) {
    report_error(error_type::ERROR,
                 "The current file namespace \"%s\" cannot be added to %s's \"%s\" name - increase MAX_NAME_LENGTH "
                 "in shared.h and recompile ZEB.\n",
                 name_space, what, name);
    return FAILED;
  }
  std::memcpy(name, result.c_str(), result.size() + 1);
  return SUCCEEDED;
}

int add_file_namespace_prefix(char *name, int capacity, const char *what) {
  const char *name_space = current_file_namespace();
  if (name_space[0] == '\0')
    return SUCCEEDED;
  return add_namespace_prefix(name, capacity, what, name_space);
}

int add_namespace_to_a_label(char *name, int capacity, int use_file_namespace) {
  // "__label__" becomes the latest label after this step: that label gets
  // its namespace where labels do.
  if (namespacing_suppressed || std::strcmp(name, "_out") == 0 || compare_ignoring_case(name, "__label__") == 0)
    return SUCCEEDED;
  if (name[0] == '+' || name[0] == '-' || name[0] == '@' || name[0] == '\\')
    return SUCCEEDED;
  macro_argument_view view;
  const bool in_macro = current_macro(&view);
  if (in_macro && is_argument_kind_name(name))
    return SUCCEEDED;

  static constexpr char SIZEOF_PREFIX[] = "_sizeof_";
  static constexpr size_t SIZEOF_LENGTH = sizeof(SIZEOF_PREFIX) - 1;
  const bool sizeof_name = std::strncmp(name, SIZEOF_PREFIX, SIZEOF_LENGTH) == 0;
  const char *bare = sizeof_name ? name + SIZEOF_LENGTH : name;
  if (has_known_namespace(bare))
    return SUCCEEDED;

  const char *name_space = nullptr;
  if (in_macro) {
    if (!has_isolation_namespace(view))
      return SUCCEEDED;
    name_space = view.isolation_namespace;
  } else {
    if (!use_file_namespace)
      return SUCCEEDED;
    name_space = current_file_namespace();
    if (name_space[0] == '\0')
      return SUCCEEDED;
  }

  // Written with this very namespace already.
  const size_t space_length = std::strlen(name_space);
  if (std::strncmp(bare, name_space, space_length) == 0 && bare[space_length] == '.')
    return SUCCEEDED;

  std::string result = std::string(sizeof_name ? SIZEOF_PREFIX : "") + name_space + "." + bare;
  // Global definitions stay visible from inside namespaces, also measured
  // with ".length": the definition is what the name names before it.
  if (!force_namespace) {
    const size_t suffix = length_suffix(name);
    const std::string new_definition = result.substr(0, result.size() - suffix);
    const std::string old_definition(name, std::strlen(name) - suffix);
    if (find_definition(new_definition.c_str()) == nullptr && find_definition(old_definition.c_str()) != nullptr)
      return SUCCEEDED;
  }
  if (result.size() >= static_cast<size_t>(MAX_NAME_LENGTH) || result.size() >= static_cast<size_t>(capacity)) {
    report_error(error_type::INPUT_NUMBER, NAMESPACE_TOO_LONG, MAX_NAME_LENGTH);
    return FAILED;
  }
  std::memcpy(name, result.c_str(), result.size() + 1);
  return SUCCEEDED;
}

int apply_macro_local_prefix(int for_definition, char *name, int capacity) {
  macro_argument_view view;
  if (!current_macro(&view) || !view.child_labels)
    return SUCCEEDED;
  const char *bare = name[0] == '?' ? name + 1 : name;
  size_t at_count = static_cast<size_t>(view.saved_label_level) + 1;
  std::string result = std::string(at_count, '@') + bare;
  if (result.size() >= static_cast<size_t>(MAX_NAME_LENGTH) || result.size() >= static_cast<size_t>(capacity)) {
    report_error(error_type::DIRECTIVE_ERROR,
                 "The label \"%s\" with the child label prefix is too long (max %d characters allowed). Please adjust "
                 "MAX_NAME_LENGTH in shared.h and recompile ZEB.\n",
                 name, MAX_NAME_LENGTH);
    return FAILED;
  }
  std::memcpy(name, result.c_str(), result.size() + 1);
  if (for_definition && labels_get_namespace() == 1)
    return add_namespace_to_a_label(name, capacity, 1);
  return SUCCEEDED;
}
