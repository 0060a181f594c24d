// The label stack of phase 1: the most recent label of every child-label
// level, what "__label__" reads, and the checks of a label definition.
#include <cstring>
#include <string>

#include "backend.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"

char label_stack[LABEL_STACK_DEPTH][MAX_NAME_LENGTH + 1];  // changed by add_label_to_label_stack only
char (&latest_label_name)[MAX_NAME_LENGTH + 1] = label_stack[0];
int32_t label_level = 0;                 // leading "@" of the latest label definition
char latest_label[MAX_NAME_LENGTH + 1];  // the latest label definition as written

namespace {

// The deepest entry filled since the last top-level label: a new one
// empties only the entries up to it.
int deepest_filled = 0;

int leading_at_count(const char *name) {
  int count = 0;
  while (name[count] == '@')
    count++;
  return count;
}

// Cuts the source at MAX_NAME_LENGTH characters, so the destination must hold MAX_NAME_LENGTH + 1
// bytes.
void copy_bounded(char *destination, const char *source) {
  size_t length = strnlen(source, MAX_NAME_LENGTH);
  std::memcpy(destination, source, length);
  destination[length] = '\0';
}

}  // namespace

// The label can be longer than the placeholder it overwrites, so name needs room for
// MAX_NAME_LENGTH + 1 bytes.
void replace_label_placeholder(char *name) {
  if (compare_ignoring_case(name, "__label__") == 0)
    copy_bounded(name, latest_label_name);
}

// Only the entries filled since the last top-level label can be non-empty:
// the others (half a megabyte) are never touched, so they take no memory.
void clear_label_stack() {
  for (int i = 0; i <= deepest_filled; i++)
    label_stack[i][0] = '\0';
  deepest_filled = 0;
  label_level = 0;
  latest_label[0] = '\0';
}

int add_label_to_label_stack(const char *name) {
  if (is_anonymous_label(name))
    return SUCCEEDED;
  if (is_reserved_label(name))
    return FAILED;
  if (find_definition(name) != nullptr) {
    report_error(error_type::ERROR,
                 "A definition called \"%s\" exists already, cannot add a label with the same name.\n", name);
    return FAILED;
  }
  int k = leading_at_count(name);
  if (k >= LABEL_STACK_DEPTH) {
    report_error(error_type::ERROR,
                 "ADD_LABEL_TO_LABEL_STACK: Out of label stack depth. Can handle only 255 child labels...\n");
    return FAILED;
  }
  if (k > 0) {
    // From its last "@" on: the child part of the name.
    copy_bounded(label_stack[k], name + k - 1);
    if (k > deepest_filled)
      deepest_filled = k;
  } else {
    for (int i = 1; i <= deepest_filled; i++)
      label_stack[i][0] = '\0';
    deepest_filled = 0;
    copy_bounded(label_stack[0], name);
  }
  label_level = k;
  copy_bounded(latest_label, name);
  return SUCCEEDED;
}

// Puts the stored parents in front of a child label. After "main" and "@loop", the name "@@x" has
// k = 2: entry 0 gives "main", entry 1 gives "@loop", and the name from its last "@" on gives
// "@x", so the result is "main@loop@x".
int get_full_label(const char *name, char *result) {
  int k = leading_at_count(name);
  if (k == 0) {
    copy_bounded(result, name);
    return SUCCEEDED;
  }
  std::string full;
  if (k < LABEL_STACK_DEPTH) {
    full = label_stack[0];
    for (int i = 1; i < k; i++)
      full += label_stack[i];
  }
  full += name + k - 1;
  if (full.size() >= static_cast<size_t>(MAX_NAME_LENGTH)) {
    report_error(error_type::ERROR,
                 "GET_FULL_LABEL: Constructed label size will be >= MAX_NAME_LENGTH. Edit the define in shared.h, "
                 "recompile ZEB and try again...\n");
    return FAILED;
  }
  std::memcpy(result, full.c_str(), full.size() + 1);
  return SUCCEEDED;
}

int check_label_length(const char *name) {
  // The scan stops after MAX_NAME_LENGTH + 1 characters: a name of exactly MAX_NAME_LENGTH passes,
  // one more fails.
  if (strnlen(name, MAX_NAME_LENGTH + 1) >= static_cast<size_t>(MAX_NAME_LENGTH + 1)) {
    report_error(error_type::NONE, "The label \"%s\" is too long. Max label length is %d bytes.\n", name,
                 MAX_NAME_LENGTH);
    return FAILED;
  }
  return SUCCEEDED;
}

int write_named_label(const char *prefix, const char *text) {
  std::string name = std::string(prefix) + text;
  for (char &c : name)
    if (c == ' ')
      c = '_';
  // The stream readers take at most MAX_NAME_LENGTH characters of a name.
  if (check_label_length(name.c_str()) == FAILED)
    return FAILED;
  stream_command_text(stream_op::LABEL, name.c_str());
  return SUCCEEDED;
}
