// The size-of definitions of structure members, enumeration members, RAM
// section fields and structure instances, and the sizes of RAM section fields
// that the output files carry for the linker. -s turns all of it off.
#include <string>

#include "directives.h"
#include "driver.h"
#include "phase1.h"
#include "source.h"

std::vector<label_sizeof_record> label_sizeof_list;  // define_label_sizeof appends; the writers read it

namespace {

constexpr char SIZEOF_PREFIX[] = "_sizeof_";
constexpr char PADDINGOF_PREFIX[] = "_paddingof_";

int define_prefixed(const char *prefix, size_t prefix_length, const std::string &name, int32_t value, int exported) {
  if (check_built_name_length(prefix_length, name, prefix) == FAILED)
    return FAILED;
  std::string full;
  full.reserve(prefix_length + name.size());
  full.append(prefix, prefix_length).append(name);
  if (add_a_new_definition(full.c_str(), nullptr, DEFINITION_KIND_VALUE, 0, value) == FAILED)
    return FAILED;
  if (exported && add_to_export_list(full.c_str()) == FAILED)
    return FAILED;
  return SUCCEEDED;
}

}  // namespace

int check_built_name_length(size_t prefix_length, const std::string &name, const char *prefix) {
  if (prefix_length + name.size() <= static_cast<size_t>(MAX_NAME_LENGTH))
    return SUCCEEDED;
  std::string shown(prefix, prefix_length);
  shown += name;
  report_error(error_type::NONE, "The label \"%s\" is too long. Max label length is %d bytes.\n", shown.c_str(),
               MAX_NAME_LENGTH);
  return FAILED;
}

std::string name_as_labelled(const std::string &name) {
  // The later phases put the file's namespace in front of a label (not of a
  // local "_" label, a child or anonymous label, nor inside a section with a
  // namespace of its own).
  if (active_files.empty() || name.empty() || name[0] == '_' || name[0] == '@' || name[0] == '+' || name[0] == '-')
    return name;
  const std::string &name_space = active_files.back().name_space;
  if (name_space.empty() || (section_open && sections_last != nullptr && sections_last->name_space != nullptr))
    return name;
  if (name.size() > name_space.size() && name.compare(0, name_space.size(), name_space) == 0 &&
      name[name_space.size()] == '.')
    return name;
  return name_space + "." + name;
}

int define_label_sizeof(const std::string &field, int32_t size) {
  if (!options.sizeof_definitions_wanted || field == ".")
    return SUCCEEDED;
  const std::string name = name_as_labelled(field);
  if (check_built_name_length(sizeof(SIZEOF_PREFIX) - 1, name, SIZEOF_PREFIX) == FAILED)
    return FAILED;
  label_sizeof_list.push_back(label_sizeof_record{name, size});
  return define_prefixed(SIZEOF_PREFIX, sizeof(SIZEOF_PREFIX) - 1, name, size, 0);
}

int define_member_size(const std::string &name, int32_t size, int in_ram_body, int exported) {
  if (in_ram_body)
    return define_label_sizeof(name, size);
  if (!options.sizeof_definitions_wanted)
    return SUCCEEDED;
  return define_prefixed(SIZEOF_PREFIX, sizeof(SIZEOF_PREFIX) - 1, name, size, exported);
}

int define_padding_size(const std::string &name, int32_t padding, int exported) {
  if (!options.sizeof_definitions_wanted)
    return SUCCEEDED;
  return define_prefixed(PADDINGOF_PREFIX, sizeof(PADDINGOF_PREFIX) - 1, name, padding, exported);
}

void free_label_sizes() {
  label_sizeof_list.clear();
  label_sizeof_list.shrink_to_fit();
}
