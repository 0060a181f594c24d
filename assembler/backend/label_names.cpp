// Label names as phases 3 and 4 build them: child labels, namespaces and the
// context suffix of macro-local labels. Both phases use the same steps so
// that a reference names exactly the label entry phase 3 made.
#include <cstring>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "source.h"

label_context *current_label_context = nullptr;  // innermost macro label context; phases 3 and 4 push and pop

namespace {

label_context outermost_context;  // always there; its macro is none
int32_t context_counter = 0;      // grows by one per context made in a phase

}  // namespace

// One pass over the name, no length taken first.
int is_anonymous_label(const char *name) {
  if (name[0] == 0 || name[1] == 0)
    return 1;
  if (name[0] == '_' && name[2] == 0 &&
      (name[1] == '_' || name[1] == 'b' || name[1] == 'f' || name[1] == 'B' || name[1] == 'F'))
    return 1;
  if (name[0] == '-' || name[0] == '+')
    return 1;
  for (size_t i = 1; name[i] != 0 && name[i] != ':'; i++)
    if (name[i] != name[0])
      return 0;
  return 1;
}

int child_label_level(const char *name) {
  int level = 0;
  while (level < 10 && name[level] == '@')
    level++;
  return level;
}

void reset_label_contexts() {
  while (current_label_context != nullptr && current_label_context != &outermost_context)
    pop_label_context();
  outermost_context = label_context{};
  current_label_context = &outermost_context;
  context_counter = 0;
}

int push_label_context(const macro_record *macro) {
  if (current_label_context == nullptr)
    reset_label_contexts();
  label_context *context = new (std::nothrow) label_context;
  if (context == nullptr)
    return FAILED;
  context->macro = macro;
  context->counter = context_counter++;
  context->enclosing = current_label_context;
  current_label_context = context;
  return SUCCEEDED;
}

void pop_label_context() {
  // The outermost context is never popped: an unmatched end of a macro
  // leaves it in place.
  if (current_label_context == nullptr || current_label_context == &outermost_context)
    return;
  label_context *context = current_label_context;
  current_label_context = context->enclosing;
  delete context;
}

int mangle_label(std::string *name, label_entry *const parents[10], int *was_child, int32_t file_id, int32_t line) {
  *was_child = 0;
  // A leading ':' (a bank-style reference) stays in front of the result.
  size_t skip = (*name)[0] == ':' ? 1 : 0;
  int level = child_label_level(name->c_str() + skip);
  if (level == 0)
    return SUCCEEDED;
  for (int k = level - 1; k >= 0; k--) {
    if (parents[k] == nullptr)
      continue;
    // Built in one string of its final size: the ':', the parent, the name
    // from its last k '@'s on.
    const char *parent = parents[k]->name.c_str();
    const size_t parent_length = strlen(parent);
    const size_t tail = skip + static_cast<size_t>(k);
    std::string result;
    result.reserve(skip + parent_length + (name->size() - tail));
    result.append(*name, 0, skip);
    result.append(parent, parent_length);
    result.append(*name, tail, std::string::npos);
    if (result.size() >= static_cast<size_t>(MAX_NAME_LENGTH)) {
      console_print(0, "%s:%d: MANGLE_LABEL: Child label expands to \"%s\" which is %d characters too large.\n",
                    get_file_name(file_id), line, result.c_str(),
                    static_cast<int>(result.size()) - (MAX_NAME_LENGTH - 1));
      return FAILED;
    }
    *name = std::move(result);
    *was_child = 1;
    return SUCCEEDED;
  }
  return SUCCEEDED;
}

int add_namespace(std::string *name, const std::string &name_space, int32_t file_id, int32_t line) {
  if ((*name)[0] == '_' || name->compare(0, 13, "SECTIONSTART_") == 0 || name->compare(0, 11, "SECTIONEND_") == 0)
    return SUCCEEDED;
  // Phase 1 qualified it already (a label of a macro with an isolation namespace).
  if (name->size() > name_space.size() && name->compare(0, name_space.size(), name_space) == 0 &&
      (*name)[name_space.size()] == '.')
    return SUCCEEDED;
  std::string result = name_space + "." + *name;
  if (result.size() > static_cast<size_t>(MAX_NAME_LENGTH)) {
    console_print(0, "%s:%d: ADD_NAMESPACE: Label expands to \"%s\" which is %d characters too large.\n",
                  get_file_name(file_id), line, result.c_str(), static_cast<int>(result.size()) - MAX_NAME_LENGTH);
    return FAILED;
  }
  *name = std::move(result);
  return SUCCEEDED;
}

int add_label_context(std::string *name, int32_t file_id, int32_t line) {
  const label_context *context = current_label_context;
  if (context == nullptr || context->macro == nullptr)
    return SUCCEEDED;
  const macro_record *macro = context->macro;
  bool anonymous = is_anonymous_label(name->c_str()) != 0;
  bool isolate = (anonymous && macro->isolate_unnamed != 0) || ((*name)[0] == '_' && macro->isolate_local != 0);
  if (!isolate)
    return SUCCEEDED;
  std::string suffixed =
      *name + ":" + options.source_file_name + "_" + macro->name + "_" + std::to_string(context->counter);
  if (name->size() + options.source_file_name.size() + macro->name.size() >= 2035) {
    console_print(0, "%s:%d: Cannot add context name to the anonymous/local label, buffer is too small!\n",
                  get_file_name(file_id), line);
    console_print(0, "   (new label would have been \"%s\")\n", suffixed.c_str());
    return FAILED;
  }
  *name = std::move(suffixed);
  return SUCCEEDED;
}
