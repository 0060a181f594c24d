// Label lookup during phase 1: the stream written so far is read once,
// incrementally, keeping the running address exactly as phase 3 will, and
// every label definition met is recorded with its address.
#include <cerrno>
#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "hashmap.h"
#include "phase1.h"
#include "source.h"

int32_t phase_1_running = 0;                                                    // set by the driver around phase 1
data_stream_position data_stream_parser_position = {0, -1, nullptr, 0, 0, -1};  // changed only by the parser

namespace {

constexpr int PARENT_LEVELS = 10;

// The parser's state between calls (see data_stream_parser_parse).
struct parser_state {
  bool started = false;
  stream_cursor cursor;
  stream_position at{.base = -1};          // published in data_stream_parser_position
  std::string name_space;                  // empty: none
  std::string parents[PARENT_LEVELS];      // child-label parents by level; empty: none
  section_record *last_entered = nullptr;  // sections are entered in list order
  // The parents outside each running isolating macro call: as in phase 3,
  // such a call's body starts with no parents and gives back the outer ones.
  std::vector<std::array<std::string, PARENT_LEVELS>> outer_parents;
};
parser_state state;

// The recorded labels in definition order; the map's keys point at their names.
std::deque<data_stream_item> items;
hash_map *label_map = nullptr;

// The names of the recorded labels, one after another in blocks that never
// move; a long name gets room of its own. (Memory that cannot be had ends
// the run through the out-of-memory handler, as a string's copy did.)
constexpr size_t NAME_BLOCK = 16384;
std::vector<char *> name_blocks;
size_t name_block_used = NAME_BLOCK;
std::vector<char *> long_names;

const char *keep_name(const std::string &name) {
  const size_t size = name.size() + 1;
  char *copy = nullptr;
  if (size > NAME_BLOCK / 4) {
    copy = new char[size];
    long_names.push_back(copy);
  } else {
    if (name_block_used + size > NAME_BLOCK) {
      name_blocks.push_back(new char[NAME_BLOCK]);
      name_block_used = 0;
    }
    copy = name_blocks.back() + name_block_used;
    name_block_used += size;
  }
  std::memcpy(copy, name.c_str(), size);
  return copy;
}

void free_names() {
  for (char *block : name_blocks)
    delete[] block;
  name_blocks.clear();
  name_blocks.shrink_to_fit();
  name_block_used = NAME_BLOCK;
  for (char *copy : long_names)
    delete[] copy;
  long_names.clear();
  long_names.shrink_to_fit();
}

// Names that phase 3 keeps out of the label maps.
bool is_anonymous(const char *name) {
  if (std::strcmp(name, "__") == 0 || std::strcmp(name, "_b") == 0 || std::strcmp(name, "_f") == 0 ||
      std::strcmp(name, "_B") == 0 || std::strcmp(name, "_F") == 0)
    return true;
  if (name[0] == '-' || name[0] == '+' || name[0] == 0 || name[1] == 0)
    return true;
  size_t i = 1;
  while (name[i] == name[0])
    i++;
  return name[i] == 0 || name[i] == ':';
}

bool starts_with(const char *text, const char *prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

void reset_position() { data_stream_parser_position = {0, -1, nullptr, 0, 0, -1}; }

// What the callers read: the running position after the last command read.
void publish_position() {
  const stream_position &at = state.at;
  data_stream_parser_position = {at.address, at.section != nullptr ? at.section->id : -1, at.section, at.bank, at.slot,
                                 at.base};
}

int record_label(const char *read_name) {
  if (is_anonymous(read_name))
    return SUCCEEDED;
  // A section-local "_" label is not recorded, but it is the parent of the
  // child labels after it, as phase 3 names them.
  if (read_name[0] == '_') {
    state.parents[0] = read_name;
    for (int deeper = 1; deeper < PARENT_LEVELS; deeper++)
      state.parents[deeper].clear();
    return SUCCEEDED;
  }
  std::string name = read_name;
  const int n = child_label_level(read_name);
  bool child = false;
  if (n >= 1) {
    int k = n - 1;
    while (k >= 0 && state.parents[k].empty())
      k--;
    if (k >= 0) {
      child = true;
      name = state.parents[k] + (read_name + k);
      if (name.size() >= static_cast<size_t>(MAX_NAME_LENGTH)) {
        console_print(0, "%s:%d: MANGLE_LABEL: Child label expands to \"%s\" which is %d characters too large.\n",
                      get_file_name(state.at.file_id), state.at.line, name.c_str(),
                      static_cast<int>(name.size()) - (MAX_NAME_LENGTH - 1));
        return FAILED;
      }
    }
  }
  const section_record *section = state.at.section;
  bool own_namespace = section != nullptr && section->name_space != nullptr;
  // A name that carries the namespace already (phase 1 gave it a macro's
  // isolation namespace) keeps it, as in phase 3.
  const bool qualified = name.size() > state.name_space.size() &&
                         name.compare(0, state.name_space.size(), state.name_space) == 0 &&
                         name[state.name_space.size()] == '.';
  if (!child && !state.name_space.empty() && !own_namespace && !qualified && !starts_with(read_name, "SECTIONSTART_") &&
      !starts_with(read_name, "SECTIONEND_")) {
    name = state.name_space + "." + name;
    if (name.size() > static_cast<size_t>(MAX_NAME_LENGTH)) {
      console_print(0, "%s:%d: ADD_NAMESPACE: Label expands to \"%s\" which is %d characters too large.\n",
                    get_file_name(state.at.file_id), state.at.line, name.c_str(),
                    static_cast<int>(name.size()) - MAX_NAME_LENGTH);
      return FAILED;
    }
  }
  if (n < PARENT_LEVELS) {
    state.parents[n] = name;
    for (int deeper = n + 1; deeper < PARENT_LEVELS; deeper++)
      state.parents[deeper].clear();
  }

  const stream_position &at = state.at;
  items.push_back(data_stream_item{keep_name(name), at.section, at.address, at.section != nullptr ? at.section->id : -1,
                                   at.bank, at.slot, at.base});
  data_stream_item &item = items.back();
  if (map_insert(label_map, item.name, &item) != 0) {
    console_print(
        0, "data_stream_parser_parse(): Out of memory error while trying to insert label \"%s\" into a hashmap.\n",
        item.name);
    items.pop_back();
    return FAILED;
  }
  return SUCCEEDED;
}

// Sections start by the rule phase 3 uses; each records its phase 1 start
// and size for phase 3's check.
int enter_section(int32_t id, int32_t given_address) {
  // The stream opens sections in the order of the section list, so the one
  // after the section entered last is the one; a walk of the whole list per
  // section would make a late first lookup quadratic in the sections.
  section_record *next = state.last_entered != nullptr ? state.last_entered->next : sections_first;
  section_record *section = next != nullptr && next->id == id ? next : find_section_by_id(id);
  if (section == nullptr) {
    report_error(error_type::ERROR, "Section with ID \"%d\" has gone missing! Please submit a bug report!\n", id);
    return FAILED;
  }
  const int32_t start = section_start_address(section, given_address, state.at.address);
  state.last_entered = section;
  section->phase1_start = start;
  section->phase1_start_recorded = 1;
  stream_enter_section(&state.at, section, start);
  return SUCCEEDED;
}

void leave_section() {
  section_record *section = state.at.section;
  if (section != nullptr)
    section->phase1_size = stream_leave_section(&state.at);
}

// The call of an isolating macro opens a label context of its own, whose
// child labels hang only below the body's labels; its end restores the
// parents of the text around the call. Phase 3 names the labels so.
void macro_boundary(const stream_record &r) {
  const macro_record *macro = find_macro_by_id(r.numbers[0]);
  if (macro == nullptr || (!macro->isolate_local && !macro->isolate_unnamed))
    return;
  if (r.letter == stream_op::MACRO_START) {
    state.outer_parents.emplace_back();
    for (int level = 0; level < PARENT_LEVELS; level++)
      state.outer_parents.back()[level] = std::move(state.parents[level]);
    for (std::string &parent : state.parents)
      parent.clear();
    return;
  }
  if (state.outer_parents.empty())
    return;
  for (int level = 0; level < PARENT_LEVELS; level++)
    state.parents[level] = std::move(state.outer_parents.back()[level]);
  state.outer_parents.pop_back();
}

int apply_command(const stream_record &r) {
  switch (r.letter) {
    case stream_op::MACRO_START:
    case stream_op::MACRO_END:
      macro_boundary(r);
      return SUCCEEDED;
    case stream_op::NAMESPACE:
      if (r.numbers[0] == NAMESPACE_NONE)
        state.name_space.clear();
      else
        state.name_space = r.name;
      return SUCCEEDED;
    case stream_op::SECTION:
      return enter_section(r.numbers[0], -1);
    case stream_op::SECTION_AT:
      return enter_section(r.numbers[0], r.numbers[1]);
    case stream_op::SECTION_END:
      leave_section();
      return SUCCEEDED;
    case stream_op::LABEL:
      return record_label(r.name);
    default:
      // the commands that neither move the position nor define a label change nothing here
      return stream_count(&state.at, r, nullptr) == FAILED ? FAILED : SUCCEEDED;
  }
}

// Reads what the stream gained since the last call.
int parse_more() {
  stream_record record;
  // Phase 1 may have taken the stream back since the last call.
  stream_cursor_recheck(&state.cursor);
  for (;;) {
    // Line marks and data of a fixed size only move the position: counted
    // without a record. The short reader moves only the offset and the line,
    // so the place to go back to is made of those once the command needs it.
    const size_t offset = state.cursor.offset;
    const int32_t line = state.cursor.line;
    int32_t value = 0;
    const stream_op op = stream_read_short(&state.cursor, &value);
    if (op != stream_op{} && stream_count_short(&state.at, op, value))
      continue;
    stream_cursor before = state.cursor;
    before.offset = offset;
    before.line = line;
    int result = SUCCEEDED;
    if (op != stream_op{})
      stream_short_record(op, value, &record);
    else
      result = stream_read_command_slow(&state.cursor, &record);
    if (result == STREAM_END)
      return SUCCEEDED;
    if (result == STREAM_UNKNOWN_COMMAND) {
      state.cursor = before;
      console_print(0, "data_stream_parser_parse(): Unknown internal symbol \"%c\". Please submit a bug report!\n",
                    static_cast<char>(record.letter));
      return FAILED;
    }
    if (result == FAILED) {
      state.cursor = before;
      console_print(0,
                    "%s:%d: data_stream_parser_parse(): Could not read enough elements from the internal data "
                    "stream. Command = %c. Error = %d. errno = %d. Please submit a bug report!\n",
                    get_file_name(state.at.file_id), state.at.line, static_cast<char>(record.letter),
                    record.number_count, errno);
      return FAILED;
    }
    // An unknown .BITS sub-command ends the command: the field still counts.
    if (apply_command(record) == FAILED) {
      state.cursor = before;
      return FAILED;
    }
  }
}

}  // namespace

int data_stream_parser_parse() {
  if (!phase_1_running)
    return SUCCEEDED;
  if (data_stream_file == nullptr) {
    report_error(error_type::STACK_CALCULATE,
                 "The internal data stream is closed! It should be open. Please submit a bug report!\n");
    return FAILED;
  }
  if (!state.started) {
    state = parser_state();
    state.started = true;
    reset_position();
    if (label_map == nullptr && (label_map = map_create()) == nullptr) {
      state.started = false;
      report_error(error_type::ERROR, "Out of memory error while allocating a data_stream_item.\n");
      return FAILED;
    }
  }
  const int result = parse_more();
  publish_position();
  return result;
}

data_stream_item *data_stream_parser_find_label(const char *name) {
  if (label_map == nullptr)
    return nullptr;
  const int n = child_label_level(name);
  if (n >= 1 && n <= 9 && !is_anonymous(name)) {
    const std::string &parent = state.parents[n - 1];
    if (parent.empty()) {
      // No parent on any level (the start of the text, or the start of an
      // isolating macro's body): the name stands as written, as phase 3
      // keeps it.
      int k = n - 1;
      while (k >= 0 && state.parents[k].empty())
        k--;
      if (k < 0) {
        void *found = nullptr;
        map_find(label_map, name, &found);
        return static_cast<data_stream_item *>(found);
      }
      console_print(
          0, "_DATA_STREAM_PARSER_FIND_LABEL: Parent of label \"%s\" is missing! Please submit a bug report!\n", name);
      return nullptr;
    }
    std::string full = parent + (name + (n - 1));
    void *found = nullptr;
    map_find(label_map, full.c_str(), &found);
    return static_cast<data_stream_item *>(found);
  }
  void *found = nullptr;
  map_find(label_map, name, &found);
  return static_cast<data_stream_item *>(found);
}

int find_label_property(stack_item *item, int want_bank, int want_base, int want_slot) {
  if (data_stream_parser_parse() == FAILED)
    return FAILED;
  data_stream_item *label = data_stream_parser_find_label(item->string);
  if (label == nullptr) {
    report_error(error_type::STACK_CALCULATE, "Cannot find label \"%s\"!\n", item->string);
    return FAILED;
  }
  int32_t bank = label->bank;
  int32_t slot = label->slot;
  int32_t value = 0;
  bool found = true;
  if (label->section_id >= 0) {
    const section_record *section = label->section;
    found = section != nullptr;
    if (found) {
      bank = section->bank;
      slot = section->slot;
    }
  }
  if (found) {
    if (want_bank)
      value += bank;
    if (want_base && label->base > 0)
      value += label->base;
    if (want_slot)
      value += slot;
  }
  item->type = ITEM_KIND_VALUE;
  item->value = value;
  item->sign = 0;
  return SUCCEEDED;
}

namespace {

// The later phases look labels up only for a definition of a label and for
// the marked halves of a label-minus-label pair; only phase 1 makes either.
bool phase1_labels_wanted() {
  if (label_map == nullptr)
    return false;
  for (void *v = map_first_value(definitions_map); v != nullptr; v = map_next_value(definitions_map))
    if (static_cast<const definition *>(v)->kind == DEFINITION_KIND_LABEL)
      return true;
  if (options.label_deltas_enabled != 1)
    return false;
  for (int32_t id = 0; id < s_stack_calculations_count; id++) {
    const stack *s = s_stack_calculations[id];
    if (s == nullptr)
      continue;
    for (int32_t i = 0; i < s->item_count; i++)
      if (s->stack_items[i].delta_mark == 1)
        return true;
  }
  return false;
}

}  // namespace

void release_unneeded_phase1_labels() {
  if (!phase_1_running && !phase1_labels_wanted())
    free_data_stream_parser();
}

void free_data_stream_parser() {
  map_destroy(label_map);
  label_map = nullptr;
  items.clear();
  items.shrink_to_fit();
  free_names();
  state = parser_state();
  reset_position();
}
