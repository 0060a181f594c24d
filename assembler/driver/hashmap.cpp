// The string-keyed hash map. Buckets hold their first entry inline; further
// entries of a bucket hang off it as overflow nodes. The load is kept at most
// one half by doubling, so a lookup is one hash and a short chain walk.
#include <cstdlib>
#include <cstring>

#include "hashmap.h"

namespace {

constexpr int32_t INITIAL_CAPACITY = 256;

// The key's hash before it is reduced to a bucket; cells keep it, so a
// chain walk reads a key only when the hashes agree, and growing the map
// needs no key at all.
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

inline bool same_key(const map_cell *cell, uint32_t hash, const char *key) {
  return cell->hash == hash && strcmp(cell->key, key) == 0;
}

// Stores the pair without growing; -1 when an overflow node cannot be made.
int insert_into(map_cell *buckets, int32_t capacity, int32_t *count, const char *key, uint32_t hash, void *value) {
  map_cell *cell = &buckets[bucket_of(hash, capacity)];
  if (cell->in_use) {
    for (;;) {
      if (same_key(cell, hash, key))
        break;
      if (cell->next == nullptr) {
        map_cell *node = static_cast<map_cell *>(calloc(1, sizeof(map_cell)));
        if (node == nullptr)
          return MAP_OUT_OF_MEMORY;
        cell->next = node;
        cell = node;
        break;
      }
      cell = cell->next;
    }
  }
  cell->key = key;
  cell->hash = hash;
  cell->value = value;
  cell->in_use = 1;
  (*count)++;
  return 0;
}

void free_overflow_nodes(map_cell *buckets, int32_t capacity) {
  for (int32_t i = 0; i < capacity; i++) {
    map_cell *node = buckets[i].next;
    while (node != nullptr) {
      map_cell *next = node->next;
      free(node);
      node = next;
    }
  }
}

int grow(hash_map *map) {
  int32_t new_capacity = map->capacity * 2;
  map_cell *new_buckets = static_cast<map_cell *>(calloc(static_cast<size_t>(new_capacity), sizeof(map_cell)));
  if (new_buckets == nullptr)
    return MAP_OUT_OF_MEMORY;
  int32_t new_count = 0;
  for (int32_t i = 0; i < map->capacity; i++) {
    for (map_cell *cell = &map->buckets[i]; cell != nullptr && cell->in_use; cell = cell->next) {
      if (insert_into(new_buckets, new_capacity, &new_count, cell->key, cell->hash, cell->value) != 0) {
        free_overflow_nodes(new_buckets, new_capacity);
        free(new_buckets);
        return MAP_OUT_OF_MEMORY;
      }
    }
  }
  free_overflow_nodes(map->buckets, map->capacity);
  free(map->buckets);
  map->buckets = new_buckets;
  map->capacity = new_capacity;
  map->count = new_count;
  return 0;
}

}  // namespace

// The buckets are made on the first insert: every section has a map, and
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

int map_insert_hashed(hash_map *map, const char *key, uint32_t hash, void *value) {
  if (map->buckets == nullptr) {
    map->buckets = static_cast<map_cell *>(calloc(static_cast<size_t>(map->capacity), sizeof(map_cell)));
    if (map->buckets == nullptr)
      return MAP_OUT_OF_MEMORY;
  }
  if (map->count >= map->capacity / 2 && grow(map) != 0)
    return MAP_OUT_OF_MEMORY;
  return insert_into(map->buckets, map->capacity, &map->count, key, hash, value);
}

int map_insert(hash_map *map, const char *key, void *value) { return map_insert_hashed(map, key, hash_of(key), value); }

int map_find_hashed(hash_map *map, const char *key, uint32_t hash, void **value) {
  *value = nullptr;
  if (map->buckets == nullptr)
    return MAP_NOT_FOUND;
  map_cell *cell = &map->buckets[bucket_of(hash, map->capacity)];
  if (!cell->in_use)
    return MAP_NOT_FOUND;
  for (; cell != nullptr; cell = cell->next) {
    if (same_key(cell, hash, key)) {
      *value = cell->value;
      return 0;
    }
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

int map_erase(hash_map *map, const char *key) {
  if (map->buckets == nullptr)
    return MAP_NOT_FOUND;
  const uint32_t hash = hash_of(key);
  map_cell *head = &map->buckets[bucket_of(hash, map->capacity)];
  if (!head->in_use)
    return MAP_NOT_FOUND;
  map_cell *previous = nullptr;
  for (map_cell *cell = head; cell != nullptr; previous = cell, cell = cell->next) {
    if (!same_key(cell, hash, key))
      continue;
    if (cell != head) {
      previous->next = cell->next;
      free(cell);
    } else if (head->next != nullptr) {
      map_cell *follower = head->next;
      *head = *follower;
      free(follower);
    } else {
      head->in_use = 0;
      head->key = nullptr;
      head->value = nullptr;
    }
    map->count--;
    return 0;
  }
  return MAP_NOT_FOUND;
}

void *map_first_value(hash_map *map) {
  for (int32_t i = 0; map->buckets != nullptr && i < map->capacity; i++) {
    if (map->buckets[i].in_use) {
      map->iter_bucket = i;
      map->iter_depth = 1;
      return map->buckets[i].value;
    }
  }
  map->iter_bucket = map->capacity;
  return nullptr;
}

// Follows iter_depth links from the remembered bucket's head; depth 0 on a
// new bucket returns its head cell.
void *map_next_value(hash_map *map) {
  while (map->buckets != nullptr && map->iter_bucket < map->capacity) {
    map_cell *cell = &map->buckets[map->iter_bucket];
    if (cell->in_use) {
      for (int32_t depth = 0; depth < map->iter_depth && cell != nullptr; depth++)
        cell = cell->next;
      if (cell != nullptr) {
        map->iter_depth++;
        return cell->value;
      }
    }
    map->iter_bucket++;
    map->iter_depth = 0;
  }
  return nullptr;
}

void map_free_values(hash_map *map) {
  for (int32_t i = 0; map->buckets != nullptr && i < map->capacity; i++) {
    for (map_cell *cell = &map->buckets[i]; cell != nullptr && cell->in_use; cell = cell->next) {
      free(cell->value);
      cell->value = nullptr;
    }
  }
}

void map_destroy(hash_map *map) {
  if (map == nullptr)
    return;
  if (map->buckets != nullptr)
    free_overflow_nodes(map->buckets, map->capacity);
  free(map->buckets);
  free(map);
}
