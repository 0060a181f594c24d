// The definitions table: named numbers, strings, pending calculations and
// label aliases, keyed by name in one hash map. Records and their texts are
// heap blocks owned here; the map's keys point at the records' names.
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "driver.h"
#include "phase1.h"

hash_map *definitions_map = nullptr;   // name -> definition; made at start-up, freed at exit
std::vector<std::string> export_list;  // .EXPORTed names in first-export order; add_to_export_list only
int32_t string_definition_count = 0;   // string records in the map; kept by the functions here

namespace {

// Mirrors export_list so that a repeated .EXPORT is one hash lookup.
std::unordered_set<std::string> exported_names;

// Records given back by delete_definition, with their name blocks: a macro
// call binds its arguments and NARGS again and again, and each binding would
// otherwise cost a record, a name copy and their release.
struct spare_record {
  definition *def;
  size_t name_room;  // bytes of def->name
};
constexpr size_t MAX_SPARE_RECORDS = 64;
// Name blocks are made at least this big (the allocator's smallest block
// holds as much), so that a spare record fits most names.
constexpr size_t MIN_NAME_ROOM = 24;
std::vector<spare_record> spare_records;

// How many of the table's names fall in each class of their first three
// characters: a name whose class holds none is not in the table, and is
// known absent without hashing it (most names an operand reads are labels).
// The counts follow the map through the functions that put names in and take
// them out (here and tracked_erase/tracked_insert); they are trusted only
// while the map is the one they were counted for and has the count they
// expect, so a map changed past them (a test inserting directly) is asked as
// before until it is empty again.
constexpr uint32_t NAME_CLASSES = 1024;
uint32_t name_class_counts[NAME_CLASSES];
const hash_map *counted_map = nullptr;
int32_t counted_entries = 0;

uint32_t name_class(const char *name) {
  uint32_t mixed = static_cast<unsigned char>(name[0]);
  if (name[0] != '\0') {
    mixed = mixed * 67u + static_cast<unsigned char>(name[1]);
    if (name[1] != '\0')
      mixed = mixed * 67u + static_cast<unsigned char>(name[2]);
  }
  return (mixed ^ (mixed >> 10)) & (NAME_CLASSES - 1);
}

// True when the counts describe definitions_map; an empty map is counted
// afresh.
bool name_counts_in_step() {
  if (definitions_map == nullptr)
    return false;
  if (definitions_map == counted_map && definitions_map->count == counted_entries)
    return true;
  if (definitions_map->count != 0)
    return false;
  memset(name_class_counts, 0, sizeof(name_class_counts));
  counted_map = definitions_map;
  counted_entries = 0;
  return true;
}

// Call after name went into or out of the map, with what
// name_counts_in_step said before.
void count_name_change(bool in_step, const char *name) {
  if (!in_step)
    return;
  name_class_counts[name_class(name)] += static_cast<uint32_t>(definitions_map->count - counted_entries);
  counted_entries = definitions_map->count;
}

// The anonymous-label rules own these names.
bool reserved_label(const char *name) {
  return name[0] == '_' && (name[1] == 'b' || name[1] == 'f' || name[1] == 'B' || name[1] == 'F') && name[2] == '\0';
}

bool equal_ignoring_case(const char *a, const char *b) {
  for (; *a != '\0' && *b != '\0'; a++, b++) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
    if (x != y)
      return false;
  }
  return *a == *b;
}

bool has_text(int kind) { return kind == DEFINITION_KIND_STRING || kind == DEFINITION_KIND_LABEL; }

// Stores the content of a new or redefined record; false when the text copy
// could not be made (the copier has reported it).
bool store_content(definition *def, const char *text, int kind, int text_length, double value) {
  char *copy = nullptr;
  if (has_text(kind)) {
    copy = duplicate_string(text, text_length);
    if (copy == nullptr)
      return false;
  }
  free(def->text);
  def->text = copy;
  string_definition_count += (kind == DEFINITION_KIND_STRING) - (def->kind == DEFINITION_KIND_STRING);
  def->kind = kind;
  def->text_length = has_text(kind) ? text_length : 0;
  def->value = has_text(kind) ? 0 : value;
  return true;
}

// The text of a record and its share of string_definition_count.
void release_content(definition *def) {
  if (def->kind == DEFINITION_KIND_STRING)
    string_definition_count--;
  free(def->text);
}

void free_record(definition *def) {
  release_content(def);
  free(def->name);
  free(def);
}

// A record for name, its name copied, the rest as calloc leaves it; null when
// out of memory.
definition *new_record(const char *name) {
  const size_t name_length = strlen(name);
  if (!spare_records.empty() && spare_records.back().name_room > name_length) {
    definition *def = spare_records.back().def;
    spare_records.pop_back();
    memcpy(def->name, name, name_length + 1);
    return def;
  }
  definition *def = static_cast<definition *>(calloc(1, sizeof(definition)));
  char *name_copy = static_cast<char *>(malloc(name_length < MIN_NAME_ROOM ? MIN_NAME_ROOM : name_length + 1));
  if (def == nullptr || name_copy == nullptr) {
    free(def);
    free(name_copy);
    return nullptr;
  }
  memcpy(name_copy, name, name_length + 1);
  def->name = name_copy;
  return def;
}

// free_record for a record that has left the map: kept for new_record while
// there is room.
void retire_record(definition *def) {
  if (spare_records.size() >= MAX_SPARE_RECORDS) {
    free_record(def);
    return;
  }
  release_content(def);
  const size_t name_length = strlen(def->name);
  const size_t name_room = name_length < MIN_NAME_ROOM ? MIN_NAME_ROOM : name_length + 1;
  char *name = def->name;
  *def = definition{};
  def->name = name;
  spare_records.push_back(spare_record{def, name_room});
}

void free_spare_records() {
  for (const spare_record &spare : spare_records) {
    free(spare.def->name);
    free(spare.def);
  }
  spare_records.clear();
}

}  // namespace

char *duplicate_string(const char *text, int length) {
  if (length < 0 || text == nullptr)
    length = 0;
  char *copy = static_cast<char *>(malloc(static_cast<size_t>(length) + 1));
  if (copy == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of memory while allocating a new string (\"%s\").\n",
                 text != nullptr ? text : "");
    return nullptr;
  }
  if (length > 0)
    memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  return copy;
}

int is_reserved_label(const char *name) {
  if (!reserved_label(name))
    return 0;
  report_error(error_type::ERROR, "\"%s\" is a reserved label, it cannot be defined by the user.\n", name);
  return 1;
}

int is_reserved_definition_name(const char *name) {
  static const char *const reserved[] = {"ZEB_TIME", "ZEB_VERSION", "ZEB_FILENAME", "NARGS", "CADDR"};
  for (const char *word : reserved) {
    if (equal_ignoring_case(name, word))
      return 1;
  }
  return 0;
}

definition *find_definition(const char *name) {
  if (definitions_map == nullptr)
    return nullptr;
  if (name_counts_in_step() && name_class_counts[name_class(name)] == 0)
    return nullptr;
  void *value = nullptr;
  map_find(definitions_map, name, &value);
  return static_cast<definition *>(value);
}

namespace {

// add_a_new_definition with the name's hash made by the caller; known_absent:
// the caller has just found no record of that name, so the map is not asked
// again.
int add_hashed_definition(const char *name, uint32_t hash, bool known_absent, const char *text, int kind,
                          int text_length, double value) {
  // The first character settles most names without a comparison.
  if ((name[0] == '.' && name[1] == '\0') || (name[0] == '_' && strcmp(name, "_sizeof_.") == 0))
    return SUCCEEDED;
  if (is_reserved_label(name))
    return FAILED;
  void *existing = nullptr;
  if (!known_absent && definitions_map != nullptr && map_find_hashed(definitions_map, name, hash, &existing) == 0 &&
      existing != nullptr) {
    if (defining_from_command_line)
      console_print(0, "ADD_A_NEW_DEFINITION: \"%s\" was defined for the second time.\n", name);
    else
      report_error(error_type::DIRECTIVE_ERROR, "\"%s\" was defined for the second time.\n", name);
    return FAILED;
  }
  if (definitions_map == nullptr)
    definitions_map = map_create();

  definition *def = definitions_map != nullptr ? new_record(name) : nullptr;
  if (def == nullptr) {
    if (defining_from_command_line)
      console_print(0, "ADD_A_NEW_DEFINITION: Out of memory while trying to add a new definition (\"%s\").\n", name);
    else
      report_error(error_type::DIRECTIVE_ERROR, "Out of memory while trying to add a new definition (\"%s\").\n", name);
    return FAILED;
  }
  def->kind = DEFINITION_KIND_VALUE;
  if (!store_content(def, text, kind, text_length, value)) {
    retire_record(def);
    return FAILED;
  }
  const bool in_step = name_counts_in_step();
  int code = map_insert_hashed(definitions_map, def->name, hash, def);
  if (code != 0) {
    console_print(0, "ADD_A_NEW_DEFINITION: Hashmap error %d\n", code);
    retire_record(def);
    return FAILED;
  }
  count_name_change(in_step, def->name);
  return SUCCEEDED;
}

}  // namespace

int add_a_new_definition(const char *name, const char *text, int kind, int text_length, double value) {
  // One hash for the check and the insert.
  return add_hashed_definition(name, map_hash(name), false, text, kind, text_length, value);
}

int redefine_definition(const char *name, const char *text, int kind, int text_length, double value) {
  return redefine_hashed_definition(name, map_hash(name), text, kind, text_length, value);
}

int redefine_hashed_definition(const char *name, uint32_t hash, const char *text, int kind, int text_length,
                               double value) {
  void *found = nullptr;
  if (definitions_map != nullptr)
    map_find_hashed(definitions_map, name, hash, &found);
  definition *def = static_cast<definition *>(found);
  if (def == nullptr)
    return add_hashed_definition(name, hash, true, text, kind, text_length, value);
  return store_content(def, text, kind, text_length, value) ? SUCCEEDED : FAILED;
}

definition *take_out_definition(const char *name, uint32_t hash) {
  if (definitions_map == nullptr)
    return nullptr;
  const bool in_step = name_counts_in_step();
  if (in_step && name_class_counts[name_class(name)] == 0)
    return nullptr;
  void *value = nullptr;
  if (map_erase_hashed(definitions_map, name, hash, &value) != 0)
    return nullptr;
  count_name_change(in_step, name);
  return static_cast<definition *>(value);
}

int add_absent_definition(const char *name, uint32_t hash, const char *text, int kind, int text_length, double value) {
  return add_hashed_definition(name, hash, true, text, kind, text_length, value);
}

int delete_definition(const char *name) { return delete_hashed_definition(name, map_hash(name)); }

int delete_hashed_definition(const char *name, uint32_t hash) {
  definition *def = take_out_definition(name, hash);
  if (def == nullptr)
    return 0;
  retire_record(def);
  return 1;
}

int tracked_erase(const char *name) {
  const bool in_step = name_counts_in_step();
  int code = map_erase(definitions_map, name);
  if (code == 0)
    count_name_change(in_step, name);
  return code;
}

int tracked_insert(definition *def) {
  const bool in_step = name_counts_in_step();
  int code = map_insert(definitions_map, def->name, def);
  if (code == 0)
    count_name_change(in_step, def->name);
  return code;
}

int add_to_export_list(const char *name) {
  // Someone may have changed the list directly (tests do); rebuild the mirror then.
  if (exported_names.size() != export_list.size())
    exported_names = std::unordered_set<std::string>(export_list.begin(), export_list.end());
  if (exported_names.count(name) != 0) {
    report_error(error_type::WARNING, "\"%s\" was .EXPORTed for the second time.\n", name);
    return SUCCEEDED;
  }
  export_list.emplace_back(name);
  exported_names.emplace(name);
  return SUCCEEDED;
}

void free_definitions() {
  if (definitions_map != nullptr) {
    for (void *v = map_first_value(definitions_map); v != nullptr; v = map_next_value(definitions_map)) {
      definition *def = static_cast<definition *>(v);
      free(def->name);
      free(def->text);
    }
    map_free_values(definitions_map);
    map_destroy(definitions_map);
    definitions_map = nullptr;
  }
  counted_map = nullptr;
  counted_entries = 0;
  free_spare_records();
  string_definition_count = 0;
  export_list.clear();
  exported_names.clear();
}
