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

// Walks the command stream with one cursor and keeps the running position in a phase3_state that
// the handlers read and change. Line marks and fixed-size data are counted directly; other
// commands become a stream_record that passes check_start and then handle_command. Opening a
// section moves the position to the section's start, and closing it stores the measured size.
// Labels are appended to one list in stream order, which close_section needs to find the labels of
// a section it discards. Names are checked for duplicates as they enter the section, namespace or
// global maps.
int32_t global_list_items = 0;  // list-file items outside sections; phase 3 counts them

namespace {

struct block_entry {
  std::string name;
  int32_t file_id;
  int32_t line;
  int32_t address;
};

// Created anew by internal_phase_1, so no position, namespace or open block carries over from an
// earlier call.
struct phase3_state {
  stream_position at;                          // at.section: the open section
  label_entry *last_before_section = nullptr;  // its labels follow this entry in the list
  std::string name_space;                      // empty: no namespace
  int32_t origin_seen = 0;                     // an ORIGIN has been read (object output)
  int32_t section_seen = 0;                    // a SECTION has been read (library output)
  // Used as a stack: a block end closes the newest entry, and an entry left at the end of the
  // stream fails the phase.
  std::vector<block_entry> blocks;
  section_index sections;
};

const char *file_name(const phase3_state &st) { return get_file_name(st.at.file_id); }

// The size itself is not used, only whether the command has one. .BITS and struct positions are
// named separately because they also need a position to work from.
bool is_positional(const stream_record &r) {
  int32_t size = 0;
  return stream_data_size(r, &size) || r.letter == stream_op::BITS || r.letter == stream_op::STRUCT_POSITION;
}

// Makes the map on first use, so a section or namespace without labels needs none. The result can
// still be null, which insert_into reports.
hash_map *ensure_map(hash_map **map) {
  if (*map == nullptr)
    *map = map_create();
  return *map;
}

// Returns FAILED so that a caller can return its result directly. The first place comes from the
// stored entry, the second from the current stream position.
int report_duplicate(const phase3_state &st, const label_entry *first, const char *name) {
  console_print(0, "%s:%d: INTERNAL_PHASE_1: Label \"%s\" was defined for the first time.\n",
                get_file_name(first->file_id), first->line, name);
  console_print(0, "%s:%d: INTERNAL_PHASE_1: Label \"%s\" was defined for the second time.\n", file_name(st),
                st.at.line, name);
  return FAILED;
}

// The hash must be that of entry->name, worked out once by the caller. A null map is reported as
// out of memory.
int insert_into(const phase3_state &st, hash_map *map, label_entry *entry, uint32_t hash) {
  if (map == nullptr) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Hashmap error %d. Please send a bug report!", file_name(st), st.at.line,
                  MAP_OUT_OF_MEMORY);
    return FAILED;
  }
  int result = map_insert_hashed(map, entry->name.c_str(), hash, entry);
  if (result != 0) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Hashmap error %d. Please send a bug report!", file_name(st), st.at.line,
                  result);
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
  // Neither breakpoints, whose name is empty, nor anonymous labels are checked for duplicates or
  // entered in a map; they stay in the label list.
  if (entry->kind == LABEL_KIND_BREAKPOINT || anonymous)
    return SUCCEEDED;
  const char *name = entry->name.c_str();
  const uint32_t hash = map_hash(name);
  void *found = nullptr;
  if (definitions_map != nullptr && map_find_hashed(definitions_map, name, hash, &found) == 0 && found != nullptr) {
    console_print(0,
                  "%s:%d: INTERNAL_PHASE_1: A definition called \"%s\" exists already, cannot add a label with the "
                  "same name.\n",
                  file_name(st), st.at.line, name);
    return FAILED;
  }
  // Outside sections even a name with a leading underscore goes to the global map, since the rule
  // for local labels is applied only inside a section.
  hash_map *target = global_labels_map;
  if (st.at.section != nullptr) {
    // The section's own map is checked first and takes local and other names alike. In a section
    // without a namespace, main ends up in this map and the global one, while _loop is in this one
    // alone.
    hash_map *own = ensure_map(&st.at.section->label_map);
    if (own != nullptr && map_find_hashed(own, name, hash, &found) == 0)
      return report_duplicate(st, static_cast<label_entry *>(found), name);
    if (insert_into(st, own, entry, hash) == FAILED)
      return FAILED;
    // Local labels belong to their section alone.
    if (entry->name[0] == '_')
      return SUCCEEDED;
    if (st.at.section->name_space != nullptr)
      target = ensure_map(&st.at.section->name_space->label_map);
  }
  if (target != nullptr && map_find_hashed(target, name, hash, &found) == 0)
    return report_duplicate(st, static_cast<label_entry *>(found), name);
  return insert_into(st, target, entry, hash);
}

// Makes the final name, then the entry, its role as a parent, its place and its map entries. Only
// real labels are renamed: child mangling first, then the file namespace, then the macro context.
// Anonymous labels skip the first two steps.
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
      if (mangle_label(&name, current_label_context->parents, &was_child, st->at.file_id, st->at.line) == FAILED)
        return FAILED;
      // The file namespace is added only to a label that is no child and whose section has no
      // namespace of its own; such a section keeps its labels in its namespace's map instead.
      if (!was_child && !st->name_space.empty() &&
          (st->at.section == nullptr || st->at.section->name_space == nullptr) &&
          add_namespace(&name, st->name_space, st->at.file_id, st->at.line) == FAILED)
        return FAILED;
    }
    if (add_label_context(&name, st->at.file_id, st->at.line) == FAILED)
      return FAILED;
  }
  label_entry *entry = new_label_entry(name.c_str());
  if (entry == nullptr) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Out of memory while trying to allocate room for label \"%s\".\n",
                  file_name(*st), st->at.line, r.name);
    return FAILED;
  }
  // The entry joins the list before its name is checked, so the list owns it even when
  // register_label refuses it.
  append_label(entry);
  entry->kind = kind;
  // The label becomes the parent at its level and ends the deeper ones: at level 2, slot 2 is set
  // and slots 3 to 9 become null. Symbols, breakpoints and anonymous labels keep level 10 and
  // leave the parents alone.
  if (level < 10) {
    label_context *context = current_label_context;
    context->parents[level] = entry;
    for (int deeper = level + 1; deeper < 10; deeper++)
      context->parents[deeper] = nullptr;
  }
  entry->section_open = st->at.section != nullptr ? 1 : 0;
  entry->alive = 1;
  if (st->at.section != nullptr) {
    entry->section_id = st->at.section->id;
    // Inside a section the address is relative to its start: position $8105 in a section starting
    // at $8100 is stored as 5.
    entry->address = st->at.address - st->at.section->start_address;
    entry->bank = st->at.section->bank;
    entry->slot = st->at.section->slot;
    entry->section = st->at.section;
  } else {
    entry->address = st->at.address;
    entry->bank = st->at.bank;
    entry->slot = st->at.slot;
  }
  entry->base = st->at.base;
  entry->file_id = st->at.file_id;
  entry->line = st->at.line;
  return register_label(*st, entry, anonymous);
}

// The return address, start, bank and slot are taken from the position around the section, so they
// must be set before stream_enter_section changes that position.
int open_section(phase3_state *st, const stream_record &r) {
  section_record *s = st->sections.find(r.numbers[0]);
  if (s == nullptr) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: Section %d has gone missing! Please submit a bug report!\n",
                  file_name(*st), st->at.line, r.numbers[0]);
    return FAILED;
  }
  if (options.output_kind != OUTPUT_KIND_LIBRARY && !st->origin_seen && s->kind != SECTION_RAM_FREE &&
      s->kind != SECTION_RAM_FORCE && s->kind != SECTION_RAM_SEMIFREE && s->kind != SECTION_RAM_SEMISUBFREE) {
    console_print(0, "%s:%d: INTERNAL_PHASE_1: .ORG needs to be set before any code/data can be accepted.\n",
                  file_name(*st), st->at.line);
    return FAILED;
  }
  st->section_seen = 1;
  s->return_address = st->at.address;
  s->start_address = section_start_address(s, r.letter == stream_op::SECTION_AT ? r.numbers[1] : -1, st->at.address);
  // Two computations of the same start must agree, because label addresses are stored relative to
  // it.
  if (s->phase1_start_recorded && s->phase1_start != s->start_address) {
    console_print(0,
                  "%s:%d: INTERNAL_PHASE_1: .SECTION (\"%s\") address sanity check ($%x vs $%x) failed! Please "
                  "submit a bug report!\n",
                  file_name(*st), st->at.line, s->name.c_str(), static_cast<unsigned>(s->phase1_start),
                  static_cast<unsigned>(s->start_address));
    return FAILED;
  }
  // A bank or slot of -1 is not chosen yet and takes the value in force where the section opens.
  if (s->bank == -1)
    s->bank = st->at.bank;
  if (s->slot == -1)
    s->slot = st->at.slot;
  stream_enter_section(&st->at, s, s->start_address);
  if (!st->at.base_saved)
    s->base = st->at.base;
  s->list_items = 1;
  // Null means that no label existed yet; close_section then begins at the head of the list.
  st->last_before_section = labels_last;
  return SUCCEEDED;
}

// Without an open section the command is ignored. An empty section that need not be kept is only
// marked dead, along with its labels and placement links; nothing is freed, because the label maps
// still point to the entries.
void close_section(phase3_state *st) {
  section_record *s = st->at.section;
  if (s == nullptr)
    return;
  int32_t size = stream_leave_section(&st->at);
  s->data_size = size;
  if (size == 0 && !s->keep && !options.retain_empty_sections) {
    if (options.verbosity >= VERBOSITY_DISCARDS)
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
}

// An isolating macro has a label context of its own from start to end. Both commands make the same
// test of the flags, so each push meets its pop.
int macro_boundary(phase3_state *st, const stream_record &r) {
  const macro_record *macro = find_macro_by_id(r.numbers[0]);
  if (macro == nullptr) {
    console_print(0, "%s:%d: .MACRO %s has gone missing! Please submit a bug report!\n", file_name(*st), st->at.line,
                  r.name);
    return FAILED;
  }
  if (!macro->isolate_local && !macro->isolate_unnamed)
    return SUCCEEDED;
  if (r.letter == stream_op::MACRO_END) {
    pop_label_context();
    return SUCCEEDED;
  }
  if (push_label_context(macro) == FAILED) {
    console_print(0, "%s:%d: Out of memory while allocating a new label context.\n", file_name(*st), st->at.line);
    return FAILED;
  }
  return SUCCEEDED;
}

// Every file and line mark is an item of the list file.
void count_list_item(const phase3_state &st) {
  if (st.at.section != nullptr)
    st.at.section->list_items++;
  else
    global_list_items++;
}

// Commands that do more than move the position have their own case. The rest go to stream_count,
// and its answer STREAM_NOT_COUNTED means an unknown letter, which fails the phase.
int handle_command(phase3_state *st, const stream_record &r) {
  switch (r.letter) {
    case stream_op::FILE_ID:
    case stream_op::LINE:
      stream_count(&st->at, r, nullptr);
      count_list_item(*st);
      return SUCCEEDED;
    case stream_op::NAMESPACE:
      st->name_space = r.numbers[0] == NAMESPACE_NONE ? "" : r.name;
      return SUCCEEDED;
    case stream_op::ORIGIN:
      st->origin_seen = 1;
      return stream_count(&st->at, r, nullptr);
    case stream_op::SECTION:
    case stream_op::SECTION_AT:
      return open_section(st, r);
    case stream_op::SECTION_END:
      close_section(st);
      return SUCCEEDED;
    case stream_op::LABEL:
      return define_label(st, r, LABEL_KIND_LABEL);
    case stream_op::SYMBOL:
      return define_label(st, r, LABEL_KIND_SYMBOL);
    case stream_op::BREAKPOINT:
      return define_label(st, r, LABEL_KIND_BREAKPOINT);
    case stream_op::MACRO_START:
    case stream_op::MACRO_END:
      return macro_boundary(st, r);
    case stream_op::BLOCK: {
      const block_record *block = find_block_by_id(r.numbers[0]);
      const std::string name = block != nullptr ? block->name : std::string();
      st->blocks.push_back(block_entry{name, st->at.file_id, st->at.line, st->at.address});
      return SUCCEEDED;
    }
    case stream_op::BLOCK_END:
      // A block end without an open block is ignored. A block opened at $100 and ended at $124 is
      // reported as 36 bytes.
      if (!st->blocks.empty()) {
        const block_entry &block = st->blocks.back();
        if (!options.quiet)
          console_print(1, "%s:%d: INTERNAL_PHASE_1: Block \"%s\" is %d bytes in size.\n", file_name(*st), st->at.line,
                        block.name.c_str(), st->at.address - block.address);
        st->blocks.pop_back();
      }
      return SUCCEEDED;
    case stream_op::SWAP_NEXT:
    case stream_op::FILE_END:
    case stream_op::REPETITION_END:
    case stream_op::REPETITION_START:
    case stream_op::SPECIAL_VALUE:
      return SUCCEEDED;
    default:
      break;
  }
  const int counted = stream_count(&st->at, r, nullptr);
  if (counted != STREAM_NOT_COUNTED)
    return counted;
  console_print(0, "%s:%d: INTERNAL_PHASE_1: Unknown internal symbol \"%c\"! Please submit a bug report!\n",
                file_name(*st), st->at.line, static_cast<char>(r.letter));
  return FAILED;
}

// Whether check_start passes every command from here on: an object's
// origin or an open section, or a library's first section, has been read.
bool started(const phase3_state &st) {
  if (options.output_kind == OUTPUT_KIND_LIBRARY)
    return st.section_seen != 0;
  // An open section counts for an object too, since RAM sections may open before an origin. Once
  // such a section closes, data needs an origin again.
  return st.origin_seen || st.at.section != nullptr;
}

// The start of the stream: an object needs an origin before any data, a
// library an open section.
int check_start(const phase3_state &st, const stream_record &r) {
  if (started(st))
    return SUCCEEDED;
  // Before its first section a library accepts only the commands listed here, while an object is
  // judged by is_positional.
  if (options.output_kind == OUTPUT_KIND_LIBRARY) {
    switch (r.letter) {
      case stream_op::FILE_END:
      case stream_op::REPETITION_END:
      case stream_op::REPETITION_START:
      case stream_op::MACRO_START:
      case stream_op::MACRO_END:
      case stream_op::FILE_ID:
      case stream_op::LINE:
      case stream_op::NAMESPACE:
      case stream_op::SECTION:
      case stream_op::SECTION_AT:
        return SUCCEEDED;
      default:
        console_print(0, "%s:%d: INTERNAL_PHASE_1: A section must be open before any code/data can be accepted.\n",
                      file_name(st), st.at.line);
        return FAILED;
    }
  }
  if (!is_positional(r))
    return SUCCEEDED;
  console_print(0, "%s:%d: INTERNAL_PHASE_1: .ORG needs to be set before any code/data can be accepted.\n",
                file_name(st), st.at.line);
  return FAILED;
}

}  // namespace

// Needs the sections, macros and blocks that the stream refers to by id. The label list and maps
// are not cleared here, so a second run over the same stream would meet its own names as
// duplicates.
int internal_phase_1() {
  reset_label_contexts();
  global_list_items = 0;  // counted afresh, as each section's own counter is
  if (options.verbosity >= VERBOSITY_FULL)
    console_print(1, "Internal pass 1...\n");
  // If the map cannot be made, insert_into reports it at the first label that needs it.
  if (global_labels_map == nullptr)
    global_labels_map = map_create();
  phase3_state st;
  st.sections.build();
  stream_cursor cursor;
  stream_record record;
  for (;;) {
    // Line marks, and once the start is past data of a fixed size, are
    // counted straight from their bytes (no record, no check of the start).
    int32_t value = 0;
    // An op of zero means that no short command was read; the slow reader then takes the next
    // command.
    const stream_op op = stream_read_short(&cursor, &value);
    if (op == stream_op::LINE) {
      stream_count_short(&st.at, op, value);
      count_list_item(st);
      continue;
    }
    // This path skips check_start, so started must hold first. A negative unit count marks a
    // command without a fixed size.
    if (op != stream_op{} && fixed_units_of(op) >= 0 && started(st)) {
      stream_count_short(&st.at, op, value);
      continue;
    }
    int result = SUCCEEDED;
    if (op != stream_op{})
      stream_short_record(op, value, &record);
    else
      result = stream_read_command_slow(&cursor, &record);
    if (result == STREAM_END)
      break;
    if (result == STREAM_UNKNOWN_COMMAND) {
      console_print(0, "%s:%d: INTERNAL_PHASE_1: Unknown internal symbol \"%c\"! Please submit a bug report!\n",
                    file_name(st), st.at.line, static_cast<char>(record.letter));
      return FAILED;
    }
    if (result == STREAM_UNKNOWN_BITS_KIND) {
      console_print(0, "%s:%d: INTERNAL_PHASE_1: Unknown internal .BITS data type '%c'. Please submit a bug report!\n",
                    file_name(st), st.at.line, static_cast<char>(record.bits_kind));
      return FAILED;
    }
    if (result == FAILED) {
      console_print(0,
                    "%s:%d: INTERNAL_PHASE_1: Could not read enough elements from the internal data stream. errno = "
                    "%d. Please submit a bug report!\n",
                    file_name(st), st.at.line, errno);
      return FAILED;
    }
    if (check_start(st, record) == FAILED || handle_command(&st, record) == FAILED)
      return FAILED;
  }
  // The innermost open block is reported at the place where it was opened, as the stream position
  // is already at the end.
  if (!st.blocks.empty()) {
    const block_entry &block = st.blocks.back();
    console_print(0, "%s:%d: INTERNAL_PHASE_1: .BLOCK \"%s\" was left open.\n", get_file_name(block.file_id),
                  block.line, block.name.c_str());
    return FAILED;
  }
  return SUCCEEDED;
}
