// The string-keyed hash map. A bucket holds the index of its first entry;
// the entries of one bucket are chained by index inside one entry array, in
// the order they were inserted. The load is kept at most one half by
// doubling, so a lookup is one hash and a short chain walk.
#include <cstdlib>
#include <cstring>

#include "hashmap.h"

namespace {

constexpr int32_t INITIAL_CAPACITY = 256;

// The key's hash before it is reduced to a bucket (entries keep it).
uint32_t hash_of(const char *key) {
  uint32_t h = crc32_text(key);
  // Robert Jenkins' 32-bit integer mix, then Knuth's multiplicative step.
  h = h * 4097U;
  h ^= h >> 22;
  h = h * 17U;
  h ^= h >> 9;
  h = h * 1025U;
  h ^= h >> 2;
  h = h * 129U;
  h ^= h >> 12;
  return (h >> 3) * 2654435761U;
}

// The capacity is a power of two: the remainder is the low bits, without a
// division.
inline uint32_t bucket_of(uint32_t hash, int32_t capacity) { return hash & (static_cast<uint32_t>(capacity) - 1U); }

inline bool same_key(const map_entry *entry, uint32_t hash, const char *key) {
  return entry->hash == hash && strcmp(entry->key, key) == 0;
}

// Room for as many entries as a map of this capacity may hold. Pages of the
// room that are never written cost nothing.
inline size_t entry_room(int32_t capacity) { return static_cast<size_t>(capacity) / 2; }

// The buckets and the entries' room, made on the first insert.
int make_tables(hash_map *map) {
  map->buckets = static_cast<uint32_t *>(calloc(static_cast<size_t>(map->capacity), sizeof(uint32_t)));
  map->entries = static_cast<map_entry *>(malloc(entry_room(map->capacity) * sizeof(map_entry)));
  if (map->buckets == nullptr || map->entries == nullptr) {
    free(map->buckets);
    free(map->entries);
    map->buckets = nullptr;
    map->entries = nullptr;
    return MAP_OUT_OF_MEMORY;
  }
  return 0;
}

// An entry's index + 1: an erased one first, else the next unused one;
// 0 when there is no room (the load rule never lets that happen).
uint32_t take_entry(hash_map *map) {
  if (map->free_entry != 0) {
    uint32_t taken = map->free_entry;
    map->free_entry = map->entries[taken - 1].next;
    return taken;
  }
  if (map->entries_used >= entry_room(map->capacity))
    return 0;
  return ++map->entries_used;
}

// Doubles the buckets. Old bucket i splits into new buckets i and
// i + capacity, each keeping the chain order, which is what re-inserting
// every entry in bucket and chain order gives.
int grow(hash_map *map) {
  const int32_t old_capacity = map->capacity;
  const int32_t new_capacity = old_capacity * 2;
  uint32_t *new_buckets = static_cast<uint32_t *>(calloc(static_cast<size_t>(new_capacity), sizeof(uint32_t)));
  if (new_buckets == nullptr)
    return MAP_OUT_OF_MEMORY;
  map_entry *entries = static_cast<map_entry *>(realloc(map->entries, entry_room(new_capacity) * sizeof(map_entry)));
  if (entries == nullptr) {
    free(new_buckets);
    return MAP_OUT_OF_MEMORY;
  }
  map->entries = entries;
  int32_t new_count = 0;
  for (int32_t i = 0; i < old_capacity; i++) {
    uint32_t *tails[2] = {&new_buckets[i], &new_buckets[i + old_capacity]};
    for (uint32_t at = map->buckets[i]; at != 0;) {
      map_entry *entry = &entries[at - 1];
      const uint32_t following = entry->next;
      uint32_t **tail = &tails[(entry->hash & static_cast<uint32_t>(old_capacity)) != 0 ? 1 : 0];
      entry->next = 0;
      **tail = at;
      *tail = &entry->next;
      new_count++;
      at = following;
    }
  }
  free(map->buckets);
  map->buckets = new_buckets;
  map->capacity = new_capacity;
  map->count = new_count;
  return 0;
}

}  // namespace

// The tables are made on the first insert: every section has a map, and
// most stay empty or small until phase 3. The capacity is the same either
// way, so the bucket order does not change.
hash_map *map_create() {
  hash_map *map = static_cast<hash_map *>(calloc(1, sizeof(hash_map)));
  if (map == nullptr)
    return nullptr;
  map->capacity = INITIAL_CAPACITY;
  return map;
}

uint32_t map_hash(const char *key) { return hash_of(key); }

// An equal key's entry is reused (its key and value replaced); the count
// goes up by one either way.
int map_insert_hashed(hash_map *map, const char *key, uint32_t hash, void *value) {
  if (map->buckets == nullptr && make_tables(map) != 0)
    return MAP_OUT_OF_MEMORY;
  if (map->count >= map->capacity / 2 && grow(map) != 0)
    return MAP_OUT_OF_MEMORY;
  uint32_t *link = &map->buckets[bucket_of(hash, map->capacity)];
  while (*link != 0) {
    map_entry *entry = &map->entries[*link - 1];
    if (same_key(entry, hash, key)) {
      entry->key = key;
      entry->value = value;
      map->count++;
      return 0;
    }
    link = &entry->next;
  }
  const uint32_t taken = take_entry(map);
  if (taken == 0)
    return MAP_OUT_OF_MEMORY;
  map->entries[taken - 1] = map_entry{key, value, hash, 0};
  *link = taken;
  map->count++;
  return 0;
}

int map_insert(hash_map *map, const char *key, void *value) { return map_insert_hashed(map, key, hash_of(key), value); }

int map_find_hashed(hash_map *map, const char *key, uint32_t hash, void **value) {
  *value = nullptr;
  if (map->buckets == nullptr)
    return MAP_NOT_FOUND;
  const map_entry *entries = map->entries;
  for (uint32_t at = map->buckets[bucket_of(hash, map->capacity)]; at != 0;) {
    const map_entry *entry = &entries[at - 1];
    if (same_key(entry, hash, key)) {
      *value = entry->value;
      return 0;
    }
    at = entry->next;
  }
  return MAP_NOT_FOUND;
}

int map_find(hash_map *map, const char *key, void **value) {
  if (map->buckets == nullptr) {
    *value = nullptr;
    return MAP_NOT_FOUND;
  }
  return map_find_hashed(map, key, hash_of(key), value);
}

// The entry leaves its chain (the ones after it keep their order) and goes
// to the free list.
int map_erase(hash_map *map, const char *key) {
  if (map->buckets == nullptr)
    return MAP_NOT_FOUND;
  void *value = nullptr;
  return map_erase_hashed(map, key, hash_of(key), &value);
}

int map_erase_hashed(hash_map *map, const char *key, uint32_t hash, void **value) {
  *value = nullptr;
  if (map->buckets == nullptr)
    return MAP_NOT_FOUND;
  for (uint32_t *link = &map->buckets[bucket_of(hash, map->capacity)]; *link != 0;) {
    const uint32_t at = *link;
    map_entry *entry = &map->entries[at - 1];
    if (!same_key(entry, hash, key)) {
      link = &entry->next;
      continue;
    }
    *value = entry->value;
    *link = entry->next;
    entry->key = nullptr;
    entry->value = nullptr;
    entry->next = map->free_entry;
    map->free_entry = at;
    map->count--;
    return 0;
  }
  return MAP_NOT_FOUND;
}

void *map_first_value(hash_map *map) {
  for (int32_t i = 0; map->buckets != nullptr && i < map->capacity; i++) {
    if (map->buckets[i] != 0) {
      map->iter_bucket = i;
      map->iter_depth = 1;
      return map->entries[map->buckets[i] - 1].value;
    }
  }
  map->iter_bucket = map->capacity;
  return nullptr;
}

// Follows iter_depth links from the remembered bucket's first entry; depth 0
// on a new bucket returns its first entry.
void *map_next_value(hash_map *map) {
  while (map->buckets != nullptr && map->iter_bucket < map->capacity) {
    uint32_t at = map->buckets[map->iter_bucket];
    for (int32_t depth = 0; depth < map->iter_depth && at != 0; depth++)
      at = map->entries[at - 1].next;
    if (at != 0) {
      map->iter_depth++;
      return map->entries[at - 1].value;
    }
    map->iter_bucket++;
    map->iter_depth = 0;
  }
  return nullptr;
}

void map_free_values(hash_map *map) {
  for (int32_t i = 0; map->buckets != nullptr && i < map->capacity; i++) {
    for (uint32_t at = map->buckets[i]; at != 0; at = map->entries[at - 1].next) {
      free(map->entries[at - 1].value);
      map->entries[at - 1].value = nullptr;
    }
  }
}

void map_destroy(hash_map *map) {
  if (map == nullptr)
    return;
  free(map->buckets);
  free(map->entries);
  free(map);
}
