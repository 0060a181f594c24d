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
  int32_t file_id = 0;
  int32_t line = 0;
  int32_t outer_line = 0;
  int32_t address = 0;
  int32_t base = 0;
  int32_t bank = 0;
  int32_t slot = 0;
  int32_t bytes = 0;       // produced since the previous item
  int32_t item_index = 0;  // items made so far, all sequences together
  int32_t macro_level = 0;
  int32_t macro_file_ids[MAX_TRACKED_MACRO_LEVELS] = {};
  int32_t repetition_level = 0;
  int32_t bits_pending = 0;
  int32_t instance_start = 0;
  section_record *section = nullptr;  // the open section
  std::vector<listfile_item> *section_items = nullptr;
  int32_t section_capacity = 0;
  int32_t section_found = 0;  // items the open section has had, stored or not
  int32_t section_return_address = 0;
  int32_t section_saved_base = 0;
  int32_t global_found = 0;
  section_index sections;
};

const char *file_name(const collector_state &st) { return get_file_name(st.file_id); }

void advance(collector_state *st, int32_t size) {
  st->address += size;
  st->bytes += size;
}

// The file id of the line's text: inside macros the innermost definition's.
int32_t text_file_id(const collector_state &st) {
  if (st.macro_level <= 0)
    return st.file_id;
  const int32_t level = st.macro_level < MAX_TRACKED_MACRO_LEVELS ? st.macro_level : MAX_TRACKED_MACRO_LEVELS;
  return st.macro_file_ids[level - 1];
}

// Appends to the open section's sequence or the outside one; an item past
// the counted size is counted, never stored.
void add_item(collector_state *st, const listfile_item &item) {
  if (st->section != nullptr) {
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
  item.values[0] = st->file_id;
  add_item(st, item);
}

void add_line_item(collector_state *st) {
  const bool in_macro = st->macro_level > 0 || st->repetition_level > 0;
  if (!in_macro)
    st->outer_line = st->line;
  listfile_item item;
  item.command = 'k';
  int32_t *v = item.values;
  if (st->section != nullptr) {
    v[0] = st->outer_line - 1;
    v[1] = st->bytes;
    v[2] = 0;
    v[3] = st->item_index;
    v[4] = st->line - 1;
    v[5] = text_file_id(*st);
    v[6] = in_macro ? 1 : 0;
  } else {
    v[0] = st->outer_line - 1;
    v[1] = st->bytes;
    v[2] = st->address - st->bytes;
    v[3] = st->base;
    v[4] = st->bank;
    v[5] = st->slot;
    v[6] = st->item_index;
    v[7] = st->line - 1;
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
  console_print(0, "LISTFILE_COLLECT: %s final listfile item count %d doesn't match the anticipated count %d.\n",
                what, found, counted);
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
  st->section_return_address = st->address;
  st->section_saved_base = st->base;
  if (s->base != -1)
    st->base = s->base;
  const size_t id = static_cast<size_t>(s->id > 0 ? s->id : 0);
  if (listfile_section_items.size() <= id)
    listfile_section_items.resize(id + 1);
  st->section_items = &listfile_section_items[id];
  st->section_items->clear();
  st->section_capacity = s->list_items;
  st->section_items->reserve(static_cast<size_t>(s->list_items > 0 ? s->list_items : 0));
  st->section_found = 0;
  st->section = s;
  add_file_item(st);
  return SUCCEEDED;
}

int close_section(collector_state *st) {
  section_record *s = st->section;
  if (s == nullptr)
    return SUCCEEDED;
  const std::string what = "Section \"" + s->name + "\"";
  if (check_count(what.c_str(), st->section_found, st->section_capacity) == FAILED)
    return FAILED;
  if (!s->advance_origin)
    st->address = st->section_return_address;
  st->base = st->section_saved_base;
  st->section = nullptr;
  st->section_items = nullptr;
  st->bytes = 0;
  return SUCCEEDED;
}

// A .BITS field, counted as phase 3 counts it.
void count_bits(collector_state *st, int32_t width) {
  if (st->bits_pending == 0)
    advance(st, 1);
  st->bits_pending += width;
  if (st->bits_pending > 8) {
    int32_t more = (st->bits_pending - 9) / 8 + 1;
    advance(st, more);
    st->bits_pending -= 8 * more;
  }
}

// Positions inside a .DSTRUCT instance: the address moves as in phase 3 and
// the bytes since the previous item move with it, so jumping over a field
// counts its space and every byte is counted once.
void struct_position(collector_state *st, const stream_record &r) {
  const int32_t offset = r.numbers[0];
  if (r.numbers[1] == STRUCT_INSTANCE_START) {
    st->instance_start = st->address;
    return;
  }
  advance(st, st->instance_start + offset - st->address);
}

void macro_start(collector_state *st, const stream_record &r) {
  const macro_record *macro = find_macro_by_id(r.numbers[0]);
  if (st->macro_level < MAX_TRACKED_MACRO_LEVELS)
    st->macro_file_ids[st->macro_level] = macro != nullptr ? macro->file_id : st->file_id;
  st->macro_level++;
  st->outer_line--;
}

int handle_command(collector_state *st, const stream_record &r) {
  switch (r.letter) {
    case stream_op::FILE_ID:
      st->file_id = r.numbers[0];
      add_file_item(st);
      return SUCCEEDED;
    case stream_op::LINE:
      st->line = r.numbers[0];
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
    case stream_op::ORIGIN:
      st->address = r.numbers[0];
      return SUCCEEDED;
    case stream_op::BANK_SLOT:
      st->bank = r.numbers[0];
      st->slot = r.numbers[1];
      return SUCCEEDED;
    case stream_op::BASE:
      st->base = r.numbers[0];
      return SUCCEEDED;
    case stream_op::STRUCT_POSITION:
      struct_position(st, r);
      return SUCCEEDED;
    case stream_op::BITS:
      if (r.numbers[0] == BITS_FINISH)
        st->bits_pending = 0;
      else
        count_bits(st, r.numbers[0]);
      return SUCCEEDED;
    case stream_op::NAMESPACE:
    case stream_op::SWAP_NEXT:
    case stream_op::FILE_END:
    case stream_op::BLOCK_END:
    case stream_op::SAVE_ADDRESS:
    case stream_op::BREAKPOINT:
    case stream_op::RESTORE_ADDRESS:
    case stream_op::LABEL:
    case stream_op::SYMBOL:
    case stream_op::BLOCK:
    case stream_op::SPECIAL_VALUE:
    case stream_op::ASSERT:
      return SUCCEEDED;
    default:
      break;
  }
  int32_t size = 0;
  if (stream_data_size(r, &size)) {
    advance(st, size);
    return SUCCEEDED;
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
