// The string-keyed hash map behind every name table, and CRC-32.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int MAP_OUT_OF_MEMORY = -1;
inline constexpr int MAP_NOT_FOUND = -3;

// One entry: the key's mixed hash is kept, so a chain walk reads a key only
// when the hashes agree and growing the map needs no key at all. next is the
// following entry of the same bucket (index + 1; 0 ends the chain).
struct map_entry {
  const char *key;
  void *value;
  uint32_t hash;
  uint32_t next;
};

// The map owns neither keys nor values. A bucket is the index + 1 of its
// first entry (0: empty); the entries sit in one array, which has room for
// capacity / 2 of them (the most the load allows) and reuses erased ones.
struct hash_map {
  int32_t capacity;  // buckets, a power of two from 256
  int32_t count;
  uint32_t *buckets;
  map_entry *entries;
  uint32_t entries_used;  // entries ever taken (live or on the free list)
  uint32_t free_entry;    // index + 1 of the first erased entry, 0 if none
  int32_t iter_bucket;
  int32_t iter_depth;
};

hash_map *map_create();
int map_insert(hash_map *map, const char *key, void *value);
int map_find(hash_map *map, const char *key, void **value);
int map_erase(hash_map *map, const char *key);
// The same with the key's hash made once by map_hash, for a name looked up
// in several maps or looked up and then inserted (the hash is the same for
// every map).
uint32_t map_hash(const char *key);
int map_find_hashed(hash_map *map, const char *key, uint32_t hash, void **value);
int map_insert_hashed(hash_map *map, const char *key, uint32_t hash, void *value);
// map_erase that also gives the erased entry's value (null when none was).
int map_erase_hashed(hash_map *map, const char *key, uint32_t hash, void **value);
void *map_first_value(hash_map *map);
void *map_next_value(hash_map *map);
void map_free_values(hash_map *map);
void map_destroy(hash_map *map);

uint32_t crc32(const unsigned char *bytes, size_t length);
// The same CRC of a NUL-terminated text, without measuring it first.
uint32_t crc32_text(const char *text);
