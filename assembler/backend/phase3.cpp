// Phase 3 ("internal pass 1"): replays the data stream once to size every
// section and block, discard empty sections and give every label its entry
// and address. Phase 4 and the writers rely on what it leaves.
#include <cerrno>
#include <string>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "hashmap.h"
#include "phase1.h"
#include "section_index.h"
#include "source.h"

int32_t global_list_items = 0;  // list-file items outside sections; phase 3 counts them

namespace {

struct block_entry {
  std::string name;
  int32_t file_id;
  int32_t line;
  int32_t address;
};

struct phase3_state {
  int32_t address = 0;
  int32_t base = 0;
  int32_t bank = 0;
  int32_t slot = 0;
  int32_t file_id = 0;
  int32_t line = 0;
  section_record *section = nullptr;           // the open section
  label_entry *last_before_section = nullptr;  // its labels follow this entry in the list
  int32_t base_saved = 0;
  int32_t saved_base = 0;
  std::string name_space;  // empty: no namespace
  int32_t saved_address = 0;
  int32_t bits_pending = 0;
  int32_t origin_seen = 0;   // an "O" has been read (object output)
  int32_t section_seen = 0;  // an "S" has been read (library output)
  int32_t instance_start = 0;
  int32_t field_open = 0;
  int32_t field_start = 0;
  int32_t field_size = 0;
  std::vector<block_entry> blocks;
  section_index sections;
};

const char *file_name(const phase3_state &st) { return get_file_name(st.file_id); }

bool is_positional(const stream_record &r) {
  int32_t size = 0;
  return stream_data_size(r, &size) || r.letter == '+' || r.letter == 'e' || r.letter == 'o';
}

hash_map *ensure_map(hash_map **map) {
  if (*map == nullptr)
    *map = map_create();
  return *map;
}

int report_duplicate(const phase3_state &st, const label_entry *first, const char *name) {
  console_print(0, "%s:%d: INTERNAL_PHASE_1: Label \"%s\" was defined for the first time.\n",
                get_file_name(first->file_id), first->line, name);
  console_print(0, "%s:%d: INTERNAL_PHASE_1: Label \"%s\" was defined for the second time.\n", file_name(st),
                st.line, name);
  return FAILED;
}

int insert_into(const phase3_state &st, hash_map *map, label_entry *entry, uint32_t hash) {
  if (map == nullptr) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Hashmap error %d. Please send a bug report!", file_name(st),
                  st.line, MAP_OUT_OF_MEMORY);
    return FAILED;
  }
  int result = map_insert_hashed(map, entry->name.c_str(), hash, entry);
  if (result != 0) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Hashmap error %d. Please send a bug report!", file_name(st),
                  st.line, result);
    return FAILED;
  }
  return SUCCEEDED;
}

void append_label(label_entry *entry) {
  if (labels_last == nullptr)
    labels_first = entry;
  else
    labels_last->next = entry;
  labels_last = entry;
}

// Checks the name against the definitions and the maps it belongs to. The
// entry is already in the label list, which owns it.
// The name is hashed once for the definitions and every label map.
int register_label(const phase3_state &st, label_entry *entry, bool anonymous) {
  if (entry->kind == LABEL_KIND_BREAKPOINT || anonymous)
    return SUCCEEDED;
  const char *name = entry->name.c_str();
  const uint32_t hash = map_hash(name);
  void *found = nullptr;
  if (definitions_map != nullptr && map_find_hashed(definitions_map, name, hash, &found) == 0 && found != nullptr) {
    console_print(
        0,
        "%s:%d: INTERNAL_PHASE_1: A definition called \"%s\" exists already, cannot add a label with the "
        "same name.\n",
        file_name(st), st.line, name);
    return FAILED;
  }
  hash_map *target = global_labels_map;
  if (st.section != nullptr) {
    hash_map *own = ensure_map(&st.section->label_map);
    if (own != nullptr && map_find_hashed(own, name, hash, &found) == 0)
      return report_duplicate(st, static_cast<label_entry *>(found), name);
    if (insert_into(st, own, entry, hash) == FAILED)
      return FAILED;
    // Local labels belong to their section alone.
    if (entry->name[0] == '_')
      return SUCCEEDED;
    if (st.section->name_space != nullptr)
      target = ensure_map(&st.section->name_space->label_map);
  }
  if (target != nullptr && map_find_hashed(target, name, hash, &found) == 0)
    return report_duplicate(st, static_cast<label_entry *>(found), name);
  return insert_into(st, target, entry, hash);
}

int define_label(phase3_state *st, const stream_record &r, int kind) {
  // The name is made in a buffer that keeps its room; the entry is made
  // with it once it is final.
  static std::string name;
  name = kind == LABEL_KIND_BREAKPOINT ? "" : r.name;
  bool anonymous = kind != LABEL_KIND_BREAKPOINT && is_anonymous_label(r.name) != 0;
  int level = 10;  // the parent level the label takes, 10 for none
  if (kind == LABEL_KIND_LABEL) {
    if (!anonymous) {
      level = child_label_level(r.name);
      int was_child = 0;
      if (mangle_label(&name, current_label_context->parents, &was_child, st->file_id, st->line) == FAILED)
        return FAILED;
      if (!was_child && !st->name_space.empty() &&
          (st->section == nullptr || st->section->name_space == nullptr) &&
          add_namespace(&name, st->name_space, st->file_id, st->line) == FAILED)
        return FAILED;
    }
    if (add_label_context(&name, st->file_id, st->line) == FAILED)
      return FAILED;
  }
  label_entry *entry = new_label_entry(name.c_str());
  if (entry == nullptr) {
    console_print(0,
                  "%s:%d: INTERNAL_PHASE_1: Out of memory while trying to allocate room for label \"%s\".\n",
                  file_name(*st), st->line, r.name);
    return FAILED;
  }
  append_label(entry);
  entry->kind = kind;
  if (level < 10) {
    label_context *context = current_label_context;
    context->parents[level] = entry;
    for (int deeper = level + 1; deeper < 10; deeper++) context->parents[deeper] = nullptr;
  }
  entry->section_open = st->section != nullptr ? 1 : 0;
  entry->alive = 1;
  if (st->section != nullptr) {
    entry->section_id = st->section->id;
    entry->address = st->address - st->section->start_address;
    entry->bank = st->section->bank;
    entry->slot = st->section->slot;
    entry->section = st->section;
  } else {
    entry->address = st->address;
    entry->bank = st->bank;
    entry->slot = st->slot;
  }
  entry->base = st->base;
  entry->file_id = st->file_id;
  entry->line = st->line;
  return register_label(*st, entry, anonymous);
}

int open_section(phase3_state *st, const stream_record &r) {
  section_record *s = st->sections.find(r.numbers[0]);
  if (s == nullptr) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Section %d has gone missing! Please submit a bug report!\n",
                  file_name(*st), st->line, r.numbers[0]);
    return FAILED;
  }
  if (output_kind != OUTPUT_KIND_LIBRARY && !st->origin_seen && s->kind != SECTION_RAM_FREE &&
      s->kind != SECTION_RAM_FORCE && s->kind != SECTION_RAM_SEMIFREE && s->kind != SECTION_RAM_SEMISUBFREE) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: .ORG needs to be set before any code/data can be accepted.\n",
                  file_name(*st), st->line);
    return FAILED;
  }
  st->section_seen = 1;
  if (r.letter == 'A' && s->start_address == -1)
    s->start_address = r.numbers[1];
  s->return_address = st->address;
  if (s->kind == SECTION_FREE || s->kind == SECTION_RAM_FREE || s->kind == SECTION_SEMISUPERFREE) {
    s->start_address = 0;
    st->address = 0;
  } else if (s->start_address == -1) {
    // An ORG option fixes the start; without one the section starts here.
    s->start_address = s->origin != -1 ? s->origin : st->address;
    st->address = s->start_address;
  } else {
    st->address = s->start_address;
  }
  if (s->phase1_start_recorded && s->phase1_start != s->start_address) {
    console_print(
        0,
        "%s:%d: INTERNAL_PHASE_1: .SECTION (\"%s\") address sanity check ($%x vs $%x) failed! Please "
        "submit a bug report!\n",
        file_name(*st), st->line, s->name.c_str(), static_cast<unsigned>(s->phase1_start),
        static_cast<unsigned>(s->start_address));
    return FAILED;
  }
  if (s->bank == -1)
    s->bank = st->bank;
  if (s->slot == -1)
    s->slot = st->slot;
  if (s->base != -1) {
    st->base_saved = 1;
    st->saved_base = st->base;
    st->base = s->base;
  } else {
    s->base = st->base;
  }
  s->list_items = 1;
  st->section = s;
  st->last_before_section = labels_last;
  return SUCCEEDED;
}

void close_section(phase3_state *st) {
  section_record *s = st->section;
  if (s == nullptr)
    return;
  int32_t size = st->address - s->start_address;
  s->data_size = size;
  if (st->base_saved) {
    st->base = st->saved_base;
    st->base_saved = 0;
  }
  if (size == 0 && !s->keep && !retain_empty_sections) {
    if (verbosity >= 1)
      console_print(0, "DISCARD: %s: Discarding an empty section \"%s\".\n", file_name(*st), s->name.c_str());
    s->alive = 0;
    // The section's labels are the ones made since it opened.
    label_entry *first = st->last_before_section != nullptr ? st->last_before_section->next : labels_first;
    for (label_entry *e = first; e != nullptr; e = e->next)
      if (e->section == s)
        e->alive = 0;
    for (placement_link *link = placement_links; link != nullptr; link = link->next)
      if (link->section == s)
        link->enabled = 0;
  }
  st->address = s->advance_origin ? s->return_address + size : s->return_address;
  st->section = nullptr;
}

// Pending bits of a .BITS run, counted the way phase 4 packs them: a field
// that completes bytes spills its remaining bits into the next byte.
void count_bits(phase3_state *st, int32_t width) {
  if (st->bits_pending == 0)
    st->address++;
  st->bits_pending += width;
  if (st->bits_pending > 8) {
    int32_t more = (st->bits_pending - 9) / 8 + 1;
    st->address += more;
    st->bits_pending -= 8 * more;
  }
}

int struct_position(phase3_state *st, const stream_record &r) {
  int32_t offset = r.numbers[0];
  int32_t marker = r.numbers[1];
  if (marker == -1) {
    st->instance_start = st->address;
    st->field_open = 0;
    return SUCCEEDED;
  }
  if (st->field_open && st->address - st->field_start > st->field_size) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: %d too many bytes in struct field.\n", file_name(*st),
                  st->line, st->address - st->field_start - st->field_size);
    return FAILED;
  }
  st->address = st->instance_start + offset;
  if (marker >= 0) {
    st->field_open = 1;
    st->field_start = st->address;
    st->field_size = marker;
  } else {
    st->field_open = 0;
  }
  return SUCCEEDED;
}

int macro_boundary(phase3_state *st, const stream_record &r) {
  const macro_record *macro = find_macro_by_id(r.numbers[0]);
  if (macro == nullptr) {
    console_print(0, "%s:%d: .MACRO %s has gone missing! Please submit a bug report!\n", file_name(*st),
                  st->line, r.name);
    return FAILED;
  }
  if (!macro->isolate_local && !macro->isolate_unnamed)
    return SUCCEEDED;
  if (r.letter == 'I') {
    pop_label_context();
    return SUCCEEDED;
  }
  if (push_label_context(macro) == FAILED) {
    console_print(0, "%s:%d: Out of memory while allocating a new label context.\n", file_name(*st),
                  st->line);
    return FAILED;
  }
  return SUCCEEDED;
}

int handle_command(phase3_state *st, const stream_record &r) {
  switch (r.letter) {
    case 'f':
    case 'k':
      if (r.letter == 'f')
        st->file_id = r.numbers[0];
      else
        st->line = r.numbers[0];
      if (st->section != nullptr)
        st->section->list_items++;
      else
        global_list_items++;
      return SUCCEEDED;
    case 't':
      st->name_space = r.numbers[0] == 0 ? "" : r.name;
      return SUCCEEDED;
    case 'B':
      st->bank = r.numbers[0];
      st->slot = r.numbers[1];
      return SUCCEEDED;
    case 'O':
      st->address = r.numbers[0];
      st->origin_seen = 1;
      return SUCCEEDED;
    case 'b':
      st->base = r.numbers[0];
      return SUCCEEDED;
    case 'P':
      st->saved_address = st->address;
      return SUCCEEDED;
    case 'p':
      st->address = st->saved_address;
      return SUCCEEDED;
    case '+':
      if (r.numbers[0] == 999)
        st->bits_pending = 0;
      else
        count_bits(st, r.numbers[0]);
      return SUCCEEDED;
    case 'S':
    case 'A':
      return open_section(st, r);
    case 's':
      close_section(st);
      return SUCCEEDED;
    case 'L':
      return define_label(st, r, LABEL_KIND_LABEL);
    case 'Y':
      return define_label(st, r, LABEL_KIND_SYMBOL);
    case 'Z':
      return define_label(st, r, LABEL_KIND_BREAKPOINT);
    case 'i':
    case 'I':
      return macro_boundary(st, r);
    case 'g': {
      const block_record *block = find_block_by_id(r.numbers[0]);
      const std::string name = block != nullptr ? block->name : std::string();
      st->blocks.push_back(block_entry{name, st->file_id, st->line, st->address});
      return SUCCEEDED;
    }
    case 'G':
      if (!st->blocks.empty()) {
        const block_entry &block = st->blocks.back();
        if (!quiet)
          console_print(1, "%s:%d: INTERNAL_PHASE_1: Block \"%s\" is %d bytes in size.\n", file_name(*st),
                        st->line, block.name.c_str(), st->address - block.address);
        st->blocks.pop_back();
      }
      return SUCCEEDED;
    case 'e':
      return struct_position(st, r);
    case 'o':  // a skip; a negative count moves back
      st->address += r.numbers[0];
      return SUCCEEDED;
    case '.':
    case 'E':
    case 'J':
    case 'j':
    case 'v':
      return SUCCEEDED;
    default:
      break;
  }
  int32_t size = 0;
  if (stream_data_size(r, &size)) {
    st->address += size;
    return SUCCEEDED;
  }
  console_print(0, "%s:%d: INTERNAL_PHASE_1: Unknown internal symbol \"%c\"! Please submit a bug report!\n",
                file_name(*st), st->line, r.letter);
  return FAILED;
}

// The start of the stream: an object needs an origin before any data, a
// library an open section.
int check_start(const phase3_state &st, const stream_record &r) {
  if (output_kind == OUTPUT_KIND_LIBRARY) {
    if (st.section_seen)
      return SUCCEEDED;
    switch (r.letter) {
      case 'E':
      case 'J':
      case 'j':
      case 'i':
      case 'I':
      case 'f':
      case 'k':
      case 't':
      case 'S':
      case 'A':
        return SUCCEEDED;
      default:
        console_print(
            0, "%s:%d: INTERNAL_PHASE_1: A section must be open before any code/data can be accepted.\n",
            file_name(st), st.line);
        return FAILED;
    }
  }
  if (st.origin_seen || st.section != nullptr || !is_positional(r) || r.letter == 'v')
    return SUCCEEDED;
  console_print(0, "%s:%d: INTERNAL_PHASE_1: .ORG needs to be set before any code/data can be accepted.\n",
                file_name(st), st.line);
  return FAILED;
}

}  // namespace

int internal_phase_1() {
  reset_label_contexts();
  global_list_items = 0;  // counted afresh, as each section's own counter is
  if (verbosity >= 100)
    console_print(1, "Internal pass 1...\n");
  if (global_labels_map == nullptr)
    global_labels_map = map_create();
  phase3_state st;
  st.sections.build();
  stream_cursor cursor;
  stream_record record;
  for (;;) {
    int result = stream_read_command(&cursor, &record);
    if (result == STREAM_END)
      break;
    if (result == STREAM_UNKNOWN_COMMAND) {
      console_print(0,
                    "%s:%d: INTERNAL_PHASE_1: Unknown internal symbol \"%c\"! Please submit a bug report!\n",
                    file_name(st), st.line, record.letter);
      return FAILED;
    }
    if (result == STREAM_UNKNOWN_BITS_KIND) {
      console_print(
          0, "%s:%d: INTERNAL_PHASE_1: Unknown internal .BITS data type '%c'. Please submit a bug report!\n",
          file_name(st), st.line, record.bits_kind);
      return FAILED;
    }
    if (result == FAILED) {
      console_print(
          0,
          "%s:%d: INTERNAL_PHASE_1: Could not read enough elements from the internal data stream. errno = "
          "%d. Please submit a bug report!\n",
          file_name(st), st.line, errno);
      return FAILED;
    }
    if (check_start(st, record) == FAILED || handle_command(&st, record) == FAILED)
      return FAILED;
  }
  if (!st.blocks.empty()) {
    const block_entry &block = st.blocks.back();
    console_print(0, "%s:%d: INTERNAL_PHASE_1: .BLOCK \"%s\" was left open.\n", get_file_name(block.file_id),
                  block.line, block.name.c_str());
    return FAILED;
  }
  return SUCCEEDED;
}
