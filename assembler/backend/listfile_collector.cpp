// The list-file collector (-i): replays the data stream once more, between
// phases 3 and 4, and turns its line and file commands into the items that
// let the linker map source lines to output bytes: one sequence outside
// sections and one per section, sized by the counts phase 3 made.
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "section_index.h"
#include "source.h"

namespace {

// Macro levels whose definition file ids are kept; deeper levels are
// counted and use the innermost kept id.
constexpr int32_t MAX_TRACKED_MACRO_LEVELS = 256;

struct collector_state {
  stream_position at;  // at.section: the open section
  int32_t outer_line = 0;
  int32_t bytes = 0;       // produced since the previous item
  int32_t item_index = 0;  // items made so far, all sequences together
  int32_t macro_level = 0;
  int32_t macro_file_ids[MAX_TRACKED_MACRO_LEVELS] = {};
  int32_t repetition_level = 0;
  std::vector<listfile_item> *section_items = nullptr;
  int32_t section_capacity = 0;
  int32_t section_found = 0;  // items the open section has had, stored or not
  int32_t global_found = 0;
  section_index sections;
};

const char *file_name(const collector_state &st) { return get_file_name(st.at.file_id); }

// The file id of the line's text: inside macros the innermost definition's.
int32_t text_file_id(const collector_state &st) {
  if (st.macro_level <= 0)
    return st.at.file_id;
  const int32_t level = st.macro_level < MAX_TRACKED_MACRO_LEVELS ? st.macro_level : MAX_TRACKED_MACRO_LEVELS;
  return st.macro_file_ids[level - 1];
}

// Appends to the open section's sequence or the outside one; an item past
// the counted size is counted, never stored.
void add_item(collector_state *st, const listfile_item &item) {
  if (st->at.section != nullptr) {
    if (st->section_found < st->section_capacity)
      st->section_items->push_back(item);
    st->section_found++;
  } else {
    if (st->global_found < global_list_items)
      listfile_global_items.push_back(item);
    st->global_found++;
  }
  st->item_index++;
  st->bytes = 0;
}

void add_file_item(collector_state *st) {
  listfile_item item;
  item.command = 'f';
  item.values[0] = st->at.file_id;
  add_item(st, item);
}

void add_line_item(collector_state *st) {
  const bool in_macro = st->macro_level > 0 || st->repetition_level > 0;
  if (!in_macro)
    st->outer_line = st->at.line;
  listfile_item item;
  item.command = 'k';
  int32_t *v = item.values;
  if (st->at.section != nullptr) {
    v[0] = st->outer_line - 1;
    v[1] = st->bytes;
    v[2] = 0;
    v[3] = st->item_index;
    v[4] = st->at.line - 1;
    v[5] = text_file_id(*st);
    v[6] = in_macro ? 1 : 0;
  } else {
    v[0] = st->outer_line - 1;
    v[1] = st->bytes;
    v[2] = st->at.address - st->bytes;
    v[3] = st->at.base;
    v[4] = st->at.bank;
    v[5] = st->at.slot;
    v[6] = st->item_index;
    v[7] = st->at.line - 1;
    v[8] = text_file_id(*st);
    v[9] = in_macro ? 1 : 0;
  }
  add_item(st, item);
}

// The counts of a sequence must be phase 3's: more items than it counted
// fail, fewer are reported and the sequence keeps the ones found.
int check_count(const char *what, int32_t found, int32_t counted) {
  if (found == counted)
    return SUCCEEDED;
  console_print(0, "LISTFILE_COLLECT: %s final listfile item count %d doesn't match the anticipated count %d.\n", what,
                found, counted);
  if (found > counted) {
    console_print(0, "LISTFILE_COLLECT: We ran out of buffer, cannot continue. Please submit a bug report!\n");
    return FAILED;
  }
  console_print(0,
                "LISTFILE_COLLECT: In this case it's not a problem, the buffer was large enough. But please submit "
                "a bug report!\n");
  return SUCCEEDED;
}

int open_section(collector_state *st, const stream_record &r) {
  section_record *s = st->sections.find(r.numbers[0]);
  if (s == nullptr) {
    console_print(0, "%s:%d: LISTFILE_COLLECT: Section %d has gone missing! Please submit a bug report!\n",
                  file_name(*st), st->outer_line, r.numbers[0]);
    return FAILED;
  }
  stream_enter_section(&st->at, s,
                       section_start_address(s, r.letter == stream_op::SECTION_AT ? r.numbers[1] : -1, st->at.address));
  const size_t id = static_cast<size_t>(s->id > 0 ? s->id : 0);
  if (listfile_section_items.size() <= id)
    listfile_section_items.resize(id + 1);
  st->section_items = &listfile_section_items[id];
  st->section_items->clear();
  st->section_capacity = s->list_items;
  st->section_items->reserve(static_cast<size_t>(s->list_items > 0 ? s->list_items : 0));
  st->section_found = 0;
  add_file_item(st);
  return SUCCEEDED;
}

int close_section(collector_state *st) {
  section_record *s = st->at.section;
  if (s == nullptr)
    return SUCCEEDED;
  const std::string what = "Section \"" + s->name + "\"";
  if (check_count(what.c_str(), st->section_found, st->section_capacity) == FAILED)
    return FAILED;
  stream_leave_section(&st->at);
  st->section_items = nullptr;
  st->bytes = 0;
  return SUCCEEDED;
}

void macro_start(collector_state *st, const stream_record &r) {
  const macro_record *macro = find_macro_by_id(r.numbers[0]);
  if (st->macro_level < MAX_TRACKED_MACRO_LEVELS)
    st->macro_file_ids[st->macro_level] = macro != nullptr ? macro->file_id : st->at.file_id;
  st->macro_level++;
  st->outer_line--;
}

int handle_command(collector_state *st, const stream_record &r) {
  switch (r.letter) {
    case stream_op::FILE_ID:
      stream_count(&st->at, r, nullptr);
      add_file_item(st);
      return SUCCEEDED;
    case stream_op::LINE:
      stream_count(&st->at, r, nullptr);
      add_line_item(st);
      return SUCCEEDED;
    case stream_op::MACRO_START:
      macro_start(st, r);
      return SUCCEEDED;
    case stream_op::MACRO_END:
      if (st->macro_level > 0)
        st->macro_level--;
      return SUCCEEDED;
    case stream_op::REPETITION_START:
      st->repetition_level++;
      st->outer_line += 2;
      return SUCCEEDED;
    case stream_op::REPETITION_END:
      if (st->repetition_level > 0)
        st->repetition_level--;
      return SUCCEEDED;
    case stream_op::SECTION:
    case stream_op::SECTION_AT:
      return open_section(st, r);
    case stream_op::SECTION_END:
      return close_section(st);
    case stream_op::NAMESPACE:
    case stream_op::SWAP_NEXT:
    case stream_op::FILE_END:
    case stream_op::BLOCK_END:
    case stream_op::BREAKPOINT:
    case stream_op::LABEL:
    case stream_op::SYMBOL:
    case stream_op::BLOCK:
    case stream_op::SPECIAL_VALUE:
    case stream_op::ASSERT:
      return SUCCEEDED;
    default:
      break;
  }
  // The address units a command produces or passes over go with the next item.
  int32_t advanced = 0;
  const int counted = stream_count(&st->at, r, &advanced);
  if (counted != STREAM_NOT_COUNTED) {
    st->bytes += advanced;
    return counted;
  }
  console_print(0, "%s: LISTFILE_COLLECT: Unknown internal symbol \"%c\".\n", file_name(*st),
                static_cast<char>(r.letter));
  return FAILED;
}

}  // namespace

int listfile_collect() {
  listfile_global_items.clear();
  listfile_section_items.clear();
  if (global_list_items > 0)
    listfile_global_items.reserve(static_cast<size_t>(global_list_items));
  collector_state st;
  st.sections.build();
  stream_cursor cursor;
  stream_record record;
  for (;;) {
    const int result = stream_read_command(&cursor, &record);
    if (result == STREAM_END)
      break;
    if (result == STREAM_UNKNOWN_COMMAND) {
      console_print(0, "%s: LISTFILE_COLLECT: Unknown internal symbol \"%c\".\n", file_name(st),
                    static_cast<char>(record.letter));
      return FAILED;
    }
    if (result == STREAM_UNKNOWN_BITS_KIND) {
      console_print(0, "%s: LISTFILE_COLLECT: Unknown internal .BITS data type \"%c\". Please submit a bug report!\n",
                    file_name(st), static_cast<char>(record.bits_kind));
      return FAILED;
    }
    if (result == FAILED) {
      console_print(0,
                    "%s:%d: listfile_collect(): Could not read enough elements from the internal data stream. "
                    "Please submit a bug report!\n",
                    file_name(st), st.outer_line);
      return FAILED;
    }
    if (handle_command(&st, record) == FAILED)
      return FAILED;
  }
  return check_count("Global", st.global_found, global_list_items);
}
