// The calculation stack registry: every stored expression by id, the one-item
// constructors, the renumbering before the object file is written, and the
// backups that undo phase 1's in-place conversions of stored items.
#include <cstdlib>
#include <cstring>

#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "hashmap.h"
#include "phase1.h"
#include "source.h"

stack **s_stack_calculations = nullptr;    // id -> stack (null once deleted); grown by stack_register
int32_t s_stack_calculations_count = 0;    // ids handed out so far, the next id
int32_t s_stack_calculations_max = 0;      // capacity of s_stack_calculations
int32_t last_stack_id = 0;                 // id of the stack registered last; read after NUMBER_STACK
int32_t allow_converted_item_backups = 1;  // 0 while a user-function call works on a private copy

namespace {

constexpr int REGISTRY_GROWTH = 4096;
constexpr int MAX_CONVERTED_BACKUPS = 64;

// Copies of stored items that phase 1 overwrote in place, and where they live.
stack_item *s_converted_stack_items_backups = nullptr;
stack_item *converted_item_addresses[MAX_CONVERTED_BACKUPS];
int converted_item_count = 0;

void set_stack_defaults(stack *s) {
  s->stack_items = nullptr;
  s->id = UNSET_MARKER;
  s->new_id = UNSET_MARKER;
  s->position = 0;
  s->file_id = UNSET_MARKER;
  s->item_count = 0;
  s->line_number = UNSET_MARKER;
  s->type = 3;
  s->bank = UNSET_MARKER;
  s->slot = UNSET_MARKER;
  s->relative_flag = 0;
  s->base = UNSET_MARKER;
  s->inside_section = 0;
  s->section_id = UNSET_MARKER;
  s->address = UNSET_MARKER;
  s->special_kind = 0;
  s->bit_offset = 0;
  s->bit_count = 0;
  s->in_function_body = 0;
  s->is_assert = 0;
  s->single_use = 0;
  s->computed = 0;
  s->result = 0;
}

// A registered one-item stack at the current source position.
int register_single_item_stack(const stack_item &item) {
  stack *s = stack_new(1);
  if (s == nullptr)
    return FAILED;
  copy_stack_item(&s->stack_items[0], item);
  current_source_position(&s->file_id, &s->line_number);
  s->position = 0;
  if (stack_register(s) == FAILED) {
    stack_delete(s);
    return FAILED;
  }
  return SUCCEEDED;
}

stack_item zeroed_item(int32_t type) {
  stack_item item{};
  item.type = type;
  return item;
}

// The item string pool: interned texts in chunks that are never moved, and an
// open-addressing table (hash, length and text side by side, so a probe reads
// one slot) that finds an earlier copy of the same text. Memory grows with the
// distinct names of the program, not with the expressions read.
constexpr size_t POOL_CHUNK_SIZE = 64 * 1024;

struct pool_slot {
  uint32_t hash;
  uint32_t length;
  const char *text;  // null: free slot
};

struct pool_chunk {
  pool_chunk *next;
  size_t used;
  size_t size;
  // the texts follow the header
  char *data() { return reinterpret_cast<char *>(this + 1); }
};

pool_chunk *pool_chunks = nullptr;
pool_slot *pool_table = nullptr;
size_t pool_table_size = 0;  // a power of two, or 0 before the first text
size_t pool_entries = 0;
bool pool_table_released = false;  // after phase 1: texts are copied without the search

uint32_t pool_hash(const char *text, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; i++)
    h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return h;
}

bool pool_grow_table() {
  size_t size = pool_table_size == 0 ? 1024 : pool_table_size * 2;
  pool_slot *table = static_cast<pool_slot *>(std::calloc(size, sizeof(pool_slot)));
  if (table == nullptr)
    return false;
  for (size_t i = 0; i < pool_table_size; i++) {
    const pool_slot &old = pool_table[i];
    if (old.text == nullptr)
      continue;
    size_t k = old.hash & (size - 1);
    while (table[k].text != nullptr)
      k = (k + 1) & (size - 1);
    table[k] = old;
  }
  std::free(pool_table);
  pool_table = table;
  pool_table_size = size;
  return true;
}

char *pool_allocate(size_t bytes) {
  if (pool_chunks == nullptr || pool_chunks->size - pool_chunks->used < bytes) {
    size_t size = bytes > POOL_CHUNK_SIZE ? bytes : POOL_CHUNK_SIZE;
    pool_chunk *chunk = static_cast<pool_chunk *>(std::malloc(sizeof(pool_chunk) + size));
    if (chunk == nullptr)
      return nullptr;
    chunk->next = pool_chunks;
    chunk->used = 0;
    chunk->size = size;
    pool_chunks = chunk;
  }
  char *at = pool_chunks->data() + pool_chunks->used;
  pool_chunks->used += bytes;
  return at;
}

}  // namespace

void free_item_strings() {
  while (pool_chunks != nullptr) {
    pool_chunk *next = pool_chunks->next;
    std::free(pool_chunks);
    pool_chunks = next;
  }
  release_item_string_table();
  pool_table_released = false;
}

void release_item_string_table() {
  std::free(pool_table);
  pool_table = nullptr;
  pool_table_size = 0;
  pool_entries = 0;
  pool_table_released = true;
}

const char *intern_item_string(const char *text, size_t length) {
  if (length == 0)
    return "";
  if (pool_table_released) {
    char *copy = pool_allocate(length + 1);
    if (copy == nullptr) {
      report_error(error_type::ERROR, "Out of memory error while storing a calculation stack item.\n");
      return "";
    }
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
  }
  // The table is kept at most three quarters full: a probe reads one slot,
  // so a few more probes cost less than the room a half-empty table holds
  // while phase 1 runs.
  if ((pool_entries + 1) * 4 > pool_table_size * 3 && !pool_grow_table()) {
    report_error(error_type::ERROR, "Out of memory error while storing a calculation stack item.\n");
    return "";
  }
  uint32_t hash = pool_hash(text, length);
  size_t k = hash & (pool_table_size - 1);
  for (;; k = (k + 1) & (pool_table_size - 1)) {
    pool_slot &slot = pool_table[k];
    if (slot.text == nullptr)
      break;
    if (slot.hash == hash && slot.length == length && std::memcmp(slot.text, text, length) == 0)
      return slot.text;
  }
  char *copy = pool_allocate(length + 1);
  if (copy == nullptr) {
    report_error(error_type::ERROR, "Out of memory error while storing a calculation stack item.\n");
    return "";
  }
  std::memcpy(copy, text, length);
  copy[length] = 0;
  pool_table[k] = pool_slot{hash, static_cast<uint32_t>(length), copy};
  pool_entries++;
  return copy;
}

void current_source_position(int32_t *file_id, int32_t *line) {
  if (active_files.empty()) {
    *file_id = 0;
    *line = 0;
    return;
  }
  *file_id = active_files.back().file_id;
  *line = active_files.back().line;
}

// A stack and its items are one block: the items follow the record (whose
// size keeps them aligned), so a stored stack costs one allocation.
static_assert(sizeof(stack) % alignof(stack_item) == 0, "items follow the stack record");

stack *stack_new(int count) {
  const size_t items_count = count > 0 ? static_cast<size_t>(count) : 1;
  stack *s = static_cast<stack *>(std::calloc(1, sizeof(stack) + items_count * sizeof(stack_item)));
  stack_item *items = s != nullptr ? reinterpret_cast<stack_item *>(s + 1) : nullptr;
  if (s == nullptr) {
    report_error(error_type::STACK_CALCULATE,
                 "Out of memory error while allocating room for a new calculation stack.\n");
    return nullptr;
  }
  set_stack_defaults(s);
  for (size_t i = 0; i < items_count; i++)
    items[i].string = "";
  s->stack_items = items;
  s->item_count = count;
  return s;
}

int stack_register(stack *s) {
  if (s_stack_calculations_count >= s_stack_calculations_max) {
    int32_t capacity = s_stack_calculations_max + REGISTRY_GROWTH;
    stack **grown = static_cast<stack **>(std::realloc(s_stack_calculations, sizeof(stack *) * capacity));
    if (grown == nullptr) {
      report_error(error_type::INPUT_NUMBER,
                   "Out of memory error while trying to enlarge stack calculations pointer array!\n");
      return FAILED;
    }
    for (int32_t i = s_stack_calculations_max; i < capacity; i++)
      grown[i] = nullptr;
    s_stack_calculations = grown;
    s_stack_calculations_max = capacity;
  }
  s->id = s_stack_calculations_count;
  last_stack_id = s->id;
  s_stack_calculations_count++;
  bool in_section = section_open != 0 && sections_last != nullptr;
  s->inside_section = in_section ? 1 : 0;
  s->section_id = in_section ? sections_last->id : 0;
  s_stack_calculations[s->id] = s;
  return SUCCEEDED;
}

stack *stack_get(int32_t id, int report) {
  if (id < 0 || id >= s_stack_calculations_count) {
    if (report)
      report_error(error_type::INPUT_NUMBER,
                   "Stack calculation %d is out of bounds [0, %d]! Please submit a bug report!\n", id,
                   s_stack_calculations_count);
    return nullptr;
  }
  stack *s = s_stack_calculations[id];
  if (s == nullptr && report)
    report_error(error_type::INPUT_NUMBER, "Stack calculation %d has gone missing! Please submit a bug report!\n", id);
  return s;
}

namespace {

// References nest no deeper than definitions of definitions; the bound only
// keeps a damaged chain from recursing without end.
constexpr int STACK_REFERENCE_DEPTH_LIMIT = 256;

bool holds_label_within(const stack *s, int depth) {
  if (s == nullptr || depth > STACK_REFERENCE_DEPTH_LIMIT)
    return false;
  for (int32_t i = 0; i < s->item_count; i++) {
    const stack_item &item = s->stack_items[i];
    if (item.type == ITEM_KIND_LABEL)
      return true;
    if (item.type == ITEM_KIND_STACK && holds_label_within(stack_get(double_to_int32(item.value), 0), depth + 1))
      return true;
  }
  return false;
}

}  // namespace

bool stack_holds_label(const stack *s) { return holds_label_within(s, 0); }

void stack_delete(stack *s) {
  if (s == nullptr) {
    report_error(error_type::WARNING, "Deleting a non-existing computation stack! Please submit a bug report!\n");
    return;
  }
  // An unregistered stack (a failed registration) has no slot to clear.
  if (s->id >= 0 && s->id < s_stack_calculations_count && s_stack_calculations[s->id] == s)
    s_stack_calculations[s->id] = nullptr;
  std::free(s);  // the items with it
}

int stack_create_value_stack(double value) {
  stack_item item = zeroed_item(ITEM_KIND_VALUE);
  item.value = value;
  return register_single_item_stack(item);
}

int stack_create_label_stack(const char *name) {
  stack_item item = zeroed_item(ITEM_KIND_LABEL);
  size_t length = std::strlen(name);
  set_item_string(&item, name, length < MAX_NAME_LENGTH ? length : MAX_NAME_LENGTH);
  return register_single_item_stack(item);
}

int stack_create_stack_stack(int32_t id) {
  stack_item item = zeroed_item(ITEM_KIND_STACK);
  item.value = id;
  return register_single_item_stack(item);
}

int stacks_reorder() {
  int32_t next = 0;
  for (int pass = 0; pass < 2; pass++) {
    // Written stacks first, so that they get the ids 0..n-1; templates after them.
    for (int32_t i = 0; i < s_stack_calculations_count; i++) {
      stack *s = s_stack_calculations[i];
      if (s != nullptr && (s->in_function_body != 0) == (pass == 1))
        s->new_id = next++;
    }
  }

  stack **reordered =
      static_cast<stack **>(std::calloc(s_stack_calculations_max > 0 ? s_stack_calculations_max : 1, sizeof(stack *)));
  if (reordered == nullptr) {
    report_error(error_type::INPUT_NUMBER,
                 "Out of memory error while trying to reorder stack calculations pointer array! "
                 "s_stack_calculations_max = %d!\n",
                 s_stack_calculations_max);
    return FAILED;
  }
  for (int32_t i = 0; i < s_stack_calculations_count; i++) {
    stack *s = s_stack_calculations[i];
    if (s != nullptr)
      reordered[s->new_id] = s;
  }

  for (int32_t i = 0; i < s_stack_calculations_count; i++) {
    stack *s = s_stack_calculations[i];
    if (s == nullptr)
      continue;
    for (int32_t k = 0; k < s->item_count; k++) {
      stack_item &item = s->stack_items[k];
      if (item.type != ITEM_KIND_STACK)
        continue;
      stack *target = stack_get(double_to_int32(item.value), 0);
      if (target != nullptr)
        item.value = target->new_id;
    }
  }

  if (definitions_map != nullptr) {
    for (void *value = map_first_value(definitions_map); value != nullptr; value = map_next_value(definitions_map)) {
      definition *def = static_cast<definition *>(value);
      if (def->kind != DEFINITION_KIND_STACK)
        continue;
      stack *target = stack_get(double_to_int32(def->value), 0);
      if (target != nullptr)
        def->value = target->new_id;
    }
  }

  std::free(s_stack_calculations);
  s_stack_calculations = reordered;
  for (int32_t i = 0; i < s_stack_calculations_count; i++)
    if (s_stack_calculations[i] != nullptr)
      s_stack_calculations[i]->id = s_stack_calculations[i]->new_id;
  return SUCCEEDED;
}

int _remember_converted_stack_item(stack_item *item) {
  if (allow_converted_item_backups == 0)
    return SUCCEEDED;
  if (s_converted_stack_items_backups == nullptr) {
    s_converted_stack_items_backups = static_cast<stack_item *>(std::calloc(MAX_CONVERTED_BACKUPS, sizeof(stack_item)));
    if (s_converted_stack_items_backups == nullptr) {
      report_error(error_type::ERROR, "Out of memory error while allocating s_converted_stack_items_backups.\n");
      return FAILED;
    }
  }
  if (converted_item_count >= MAX_CONVERTED_BACKUPS) {
    console_print(0, "_REMEMBER_CONVERTED_STACK_ITEM: Out of space! Please submit a bug report!\n");
    return FAILED;
  }
  converted_item_addresses[converted_item_count] = item;
  copy_stack_item(&s_converted_stack_items_backups[converted_item_count], *item);
  converted_item_count++;
  return SUCCEEDED;
}

void restore_converted_stack_items() {
  // Newest first, so that an item saved twice ends with its oldest contents.
  for (int i = converted_item_count - 1; i >= 0; i--)
    copy_stack_item(converted_item_addresses[i], s_converted_stack_items_backups[i]);
  converted_item_count = 0;
}

void free_stacks() {
  for (int32_t i = 0; i < s_stack_calculations_count; i++)
    if (s_stack_calculations[i] != nullptr)
      stack_delete(s_stack_calculations[i]);
  std::free(s_stack_calculations);
  s_stack_calculations = nullptr;
  s_stack_calculations_count = 0;
  s_stack_calculations_max = 0;
  last_stack_id = 0;
  std::free(s_converted_stack_items_backups);
  s_converted_stack_items_backups = nullptr;
  converted_item_count = 0;
  free_expression_arrays();
}
