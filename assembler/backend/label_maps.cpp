// The label tables that phases 3 and 4 fill.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "backend.h"

hash_map *global_labels_map = nullptr;  // full label name -> label entry; made at start-up

label_entry *labels_first = nullptr;  // every label entry in definition order; phase 3 appends
label_entry *labels_last = nullptr;

namespace {

constexpr size_t REFERENCE_BLOCK = 1024;
std::vector<unknown_reference *> reference_blocks;
size_t references_in_last_block = REFERENCE_BLOCK;
unknown_reference *spare_reference = nullptr;  // handed back, made fresh again on the next request
int32_t references_in_list[3] = {};            // by REFERENCE_LIST_ code

// The names of the labels and references, one copy after another in blocks
// that are never moved; a long name gets room of its own.
constexpr size_t NAME_BLOCK = 16384;
std::vector<char *> name_blocks;
size_t name_block_used = NAME_BLOCK;
std::vector<char *> long_names;

const char *store_name(const char *name) {
  const size_t size = strlen(name) + 1;
  if (size == 1)
    return "";
  char *copy = nullptr;
  if (size > NAME_BLOCK / 4) {
    copy = new (std::nothrow) char[size];
    if (copy == nullptr)
      return nullptr;
    long_names.push_back(copy);
  } else {
    if (name_block_used + size > NAME_BLOCK) {
      char *block = new (std::nothrow) char[NAME_BLOCK];
      if (block == nullptr)
        return nullptr;
      name_blocks.push_back(block);
      name_block_used = 0;
    }
    copy = name_blocks.back() + name_block_used;
    name_block_used += size;
  }
  memcpy(copy, name, size);
  return copy;
}

}  // namespace

// The entry and its name in one allocation, the name right after the
// record: small pieces that reuse the room earlier tables gave back.
label_entry *new_label_entry(const char *name) {
  const size_t size = strlen(name) + 1;
  void *room = malloc(sizeof(label_entry) + size);
  if (room == nullptr)
    return nullptr;
  label_entry *entry = new (room) label_entry;
  char *copy = static_cast<char *>(room) + sizeof(label_entry);
  memcpy(copy, name, size);
  entry->name.text = copy;
  return entry;
}

unknown_reference *new_reference_record() {
  if (spare_reference != nullptr) {
    unknown_reference *reference = spare_reference;
    spare_reference = nullptr;
    *reference = unknown_reference();
    return reference;
  }
  if (references_in_last_block == REFERENCE_BLOCK) {
    unknown_reference *block = new (std::nothrow) unknown_reference[REFERENCE_BLOCK];
    if (block == nullptr)
      return nullptr;
    reference_blocks.push_back(block);
    references_in_last_block = 0;
  }
  return &reference_blocks.back()[references_in_last_block++];
}

// The record handed back is the last one made (phase 4 gives back only the
// record it has just taken), so the one made again in its place keeps the
// blocks in creation order.
void give_back_reference_record(unknown_reference *reference) {
  reference->list = 0;
  spare_reference = reference;
}

void link_reference(unknown_reference *reference, uint8_t list) {
  reference->list = list;
  references_in_list[list]++;
}

int32_t reference_count(uint8_t list) { return references_in_list[list]; }

unknown_reference *next_reference(uint8_t list, size_t *position) {
  if (reference_blocks.empty())
    return nullptr;
  const size_t made = (reference_blocks.size() - 1) * REFERENCE_BLOCK + references_in_last_block;
  while (*position < made) {
    unknown_reference *reference = &reference_blocks[*position / REFERENCE_BLOCK][*position % REFERENCE_BLOCK];
    ++*position;
    if (reference->list == list)
      return reference;
  }
  return nullptr;
}

bool stored_name::assign(const char *name) {
  const char *copy = store_name(name);
  if (copy == nullptr)
    return false;
  text = copy;
  return true;
}

size_t stored_name::size() const { return strlen(text); }

void free_backend_tables() {
  while (labels_first != nullptr) {
    label_entry *next = labels_first->next;
    labels_first->~label_entry();
    free(labels_first);
    labels_first = next;
  }
  labels_last = nullptr;
  for (unknown_reference *block : reference_blocks)
    delete[] block;
  reference_blocks.clear();
  reference_blocks.shrink_to_fit();
  for (char *block : name_blocks)
    delete[] block;
  name_blocks.clear();
  name_blocks.shrink_to_fit();
  name_block_used = NAME_BLOCK;
  for (char *name : long_names)
    delete[] name;
  long_names.clear();
  long_names.shrink_to_fit();
  references_in_last_block = REFERENCE_BLOCK;
  spare_reference = nullptr;
  for (int32_t &count : references_in_list)
    count = 0;
}
