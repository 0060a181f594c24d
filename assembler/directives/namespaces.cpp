// The namespaces that .INCLUDE and .SECTION name.
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "hashmap.h"

// Keeps two separate stores: a set of plain names for lookup and a map of records that each hold a
// label map. Adding a name to the set makes no record, and making a record does not add its name
// to the set. The map must exist before find_or_create_namespace runs, since it is passed on
// without a null test. free_namespaces empties both stores and leaves the map pointer null.
hash_map *namespaces_map = nullptr;  // namespace name -> its namespace_record; made at start-up

namespace {

// The namespaces .INCLUDE named; remember_known_namespace adds to it.
std::unordered_set<std::string> known_namespaces;

}  // namespace

int remember_known_namespace(const char *name) {
  known_namespaces.insert(name);
  return SUCCEEDED;
}

int is_known_namespace(const char *name, size_t length) {
  // length bounds the name, so it may be a piece of a longer text without a terminator of its own.
  return !known_namespaces.empty() && known_namespaces.count(std::string(name, length)) > 0;
}

namespace_record *find_or_create_namespace(const char *name) {
  void *found = nullptr;
  namespace_record *record = nullptr;
  if (map_find(namespaces_map, name, &found) == 0) {
    record = static_cast<namespace_record *>(found);
  } else {
    record = new (std::nothrow) namespace_record;
    if (record == nullptr) {
      report_error(error_type::DIRECTIVE_ERROR, "Out of memory error.\n");
      return nullptr;
    }
    record->name = name;
    if (map_insert(namespaces_map, record->name.c_str(), record) != 0) {
      delete record;
      report_error(error_type::DIRECTIVE_ERROR, "Namespace hashmap error.\n");
      return nullptr;
    }
  }
  // Tested for a found record too: one whose label map could not be made stays in namespaces_map,
  // and the next call for that name tries again here.
  if (record->label_map == nullptr) {
    record->label_map = map_create();
    if (record->label_map == nullptr) {
      report_error(error_type::DIRECTIVE_ERROR, "Out of memory error.\n");
      return nullptr;
    }
  }
  return record;
}

void free_namespaces() {
  known_namespaces.clear();
  if (namespaces_map == nullptr)
    return;
  // The map's keys are the records' names: collect first, free after.
  std::vector<namespace_record *> records;
  for (void *value = map_first_value(namespaces_map); value != nullptr; value = map_next_value(namespaces_map))
    records.push_back(static_cast<namespace_record *>(value));
  map_destroy(namespaces_map);
  namespaces_map = nullptr;
  for (namespace_record *record : records) {
    map_destroy(record->label_map);
    delete record;
  }
}
