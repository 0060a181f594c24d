/*
 * Tests a hash map from C strings to pointers, together with the CRC-32 that hashes its keys. The
 * fixture owns one map and the strings that serve as its keys, and the values are mostly the
 * addresses of those strings, so a lookup is proved right by comparing pointers. The tests drive
 * the map through growth, erasure and replacement and then look at finds, counts and iteration.
 * The last one compares the exact iteration order with a simple model.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hashmap.h"

namespace {

uint32_t crc_of(const std::string &text) {
  return crc32(reinterpret_cast<const unsigned char *>(text.data()), text.size());
}

// Keys live as long as the map; the map never copies them.
struct MapFixture : ::testing::Test {
  // Every test gets a new map. TearDown runs before the fixture's members are destroyed, so the
  // map goes while the strings in keys still exist.
  hash_map *map = map_create();
  std::vector<std::string> keys;
  void TearDown() override { map_destroy(map); }
  // Call this at most once per test, with keys still empty. Every string is appended before the
  // first insert because the map holds c_str() pointers and the values are element addresses; a
  // later reallocation of the vector would leave both dangling.
  void fill(int n) {
    keys.reserve(n);
    for (int i = 0; i < n; i++)
      keys.push_back("key" + std::to_string(i));
    for (int i = 0; i < n; i++)
      ASSERT_EQ(map_insert(map, keys[i].c_str(), &keys[i]), 0);
  }
  // A multiset keeps duplicates, so a value visited twice is noticed. The position of the walk is
  // kept in the map, which is the sole argument of map_next_value, so two walks over one map
  // cannot be interleaved. Null marks the end.
  std::multiset<const void *> iterate() {
    std::multiset<const void *> seen;
    for (void *v = map_first_value(map); v != nullptr; v = map_next_value(map))
      seen.insert(v);
    return seen;
  }
};

}  // namespace

TEST(Crc32, KnownValues) {
  EXPECT_EQ(crc_of("abc"), 0x352441C2U);
  // With no input, the all-ones start value and the final inversion cancel out to 0.
  EXPECT_EQ(crc_of(""), 0x00000000U);
  EXPECT_EQ(crc_of("123456789"), 0xCBF43926U);
}

// The map doubles when an insert finds the count at half the capacity: 128 keys still fit 256
// buckets, and the 129th insert sees 128 >= 256 / 2 and moves to 512.
TEST_F(MapFixture, GrowsAtThe129thKeyAndKeepsEveryKey) {
  fill(128);
  EXPECT_EQ(map->capacity, 256);
  std::string extra = "one more";
  ASSERT_EQ(map_insert(map, extra.c_str(), &extra), 0);
  EXPECT_EQ(map->capacity, 512);
  EXPECT_EQ(map->count, 129);
  // Growth redistributes the entries, so each older key is looked up again.
  for (auto &key : keys) {
    void *value = nullptr;
    ASSERT_EQ(map_find(map, key.c_str(), &value), 0) << key;
    EXPECT_EQ(value, &key);
  }
  void *value = nullptr;
  EXPECT_EQ(map_find(map, extra.c_str(), &value), 0);
  EXPECT_EQ(value, &extra);
}

TEST_F(MapFixture, FindOfAbsentOrErasedKeyClearsValue) {
  fill(10);
  // Starts non-null, so a find that left the output untouched would fail the check below.
  void *value = &keys[0];
  EXPECT_EQ(map_find(map, "absent", &value), MAP_NOT_FOUND);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(map_erase(map, "key3"), 0);
  value = &keys[0];
  EXPECT_EQ(map_find(map, "key3", &value), MAP_NOT_FOUND);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(map_erase(map, "key3"), MAP_NOT_FOUND);
  // The failed second erase must not lower the count: 10 - 1 = 9.
  EXPECT_EQ(map->count, 9);
}

TEST_F(MapFixture, ErasingHeadsAndMiddlesOfChainsKeepsOthersReachable) {
  // 120 keys in 256 buckets leave many buckets with chains.
  fill(120);
  // Takes out 40 of the 120 keys, wherever they sit in their chains.
  for (int i = 0; i < 120; i += 3)
    ASSERT_EQ(map_erase(map, keys[i].c_str()), 0);
  for (int i = 0; i < 120; i++) {
    void *value = nullptr;
    int expected = i % 3 == 0 ? MAP_NOT_FOUND : 0;
    EXPECT_EQ(map_find(map, keys[i].c_str(), &value), expected) << keys[i];
  }
  // Erasing the rest in reverse order removes heads that have followers.
  for (int i = 119; i >= 0; i--) {
    if (i % 3 != 0) {
      ASSERT_EQ(map_erase(map, keys[i].c_str()), 0);
    }
  }
  EXPECT_EQ(map->count, 0);
  EXPECT_EQ(map_first_value(map), nullptr);
}

// 300 keys make the map grow twice, at the 129th insert and at the 257th, so the walk covers 1024
// buckets with gaps from the erasures.
TEST_F(MapFixture, IterationVisitsEveryValueOnceAfterGrowthAndErasure) {
  EXPECT_EQ(map_first_value(map), nullptr);
  fill(300);
  for (int i = 0; i < 300; i += 7)
    map_erase(map, keys[i].c_str());
  std::multiset<const void *> expected;
  for (int i = 0; i < 300; i++)
    if (i % 7 != 0)
      expected.insert(&keys[i]);
  EXPECT_EQ(iterate(), expected);
}

TEST_F(MapFixture, InsertingAnExistingKeyReplacesItsValue) {
  fill(5);
  std::string other = "other";
  ASSERT_EQ(map_insert(map, keys[2].c_str(), &other), 0);
  void *value = nullptr;
  ASSERT_EQ(map_find(map, "key2", &value), 0);
  EXPECT_EQ(value, &other);
  // Replacement must not leave the old entry behind in the chain, where a find would miss it but
  // iteration would not.
  auto seen = iterate();
  EXPECT_EQ(seen.count(&other), 1U);
  EXPECT_EQ(seen.count(&keys[2]), 0U);
}

// Maps are made with no buckets until their first insert.
TEST_F(MapFixture, AFreshMapAnswersEveryCallBeforeItsFirstInsert) {
  // The capacity is already reported as 256 although no buckets exist yet, so code that indexes
  // buckets cannot rely on it alone.
  EXPECT_EQ(map->capacity, 256);
  int marker = 0;
  void *value = &marker;
  EXPECT_EQ(map_find(map, "key0", &value), MAP_NOT_FOUND);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(map_erase(map, "key0"), MAP_NOT_FOUND);
  EXPECT_EQ(map_next_value(map), nullptr);
  map_free_values(map);
  EXPECT_TRUE(iterate().empty());
  fill(3);
  ASSERT_EQ(map_find(map, "key1", &value), 0);
  EXPECT_EQ(value, &keys[1]);
  EXPECT_EQ(iterate().size(), 3U);
}

// The table-driven CRC against the polynomial applied bit by bit, at every
// length around the eight-byte steps and at every alignment.
TEST(Crc32, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  // Reference version of the reflected CRC-32: start with all ones, shift right once per bit, xor
  // in the polynomial when the bit shifted out is 1, and invert at the end.
  auto bitwise = [](const unsigned char *p, size_t n) {
    uint32_t c = 0xFFFFFFFFU;
    for (size_t i = 0; i < n; i++) {
      c ^= p[i];
      for (int k = 0; k < 8; k++)
        c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFU;
  };
  std::vector<unsigned char> data(80);
  for (size_t i = 0; i < data.size(); i++)
    data[i] = static_cast<unsigned char>(i * 37 + 11 + (i >> 3));
  // Eight consecutive offsets cover every start address modulo 8, and n runs from 0 to whatever
  // still fits in the 80 bytes.
  for (size_t offset = 0; offset < 8; offset++)
    for (size_t n = 0; offset + n <= data.size(); n++)
      ASSERT_EQ(crc32(data.data() + offset, n), bitwise(data.data() + offset, n)) << offset << " " << n;
}

TEST(Crc32, TextFormAgreesWithTheLengthForm) {
  std::string text;
  for (int n = 0; n < 40; n++) {
    EXPECT_EQ(crc32_text(text.c_str()), crc_of(text)) << n;
    // The characters run from 'A' to 'z' and are never NUL, so the text form sees the same length
    // as crc_of.
    text += static_cast<char>('A' + (n * 7) % 58);
  }
  // Bytes above 0x7F are negative where char is signed; the text form must treat them as unsigned
  // to agree.
  EXPECT_EQ(crc32_text("\xff\x80 high bytes"), crc_of("\xff\x80 high bytes"));
}

// A hash made once serves every map, and the hashed and plain calls see the
// same entries, through growth too.
TEST_F(MapFixture, HashedCallsAgreeWithThePlainOnesInEveryMap) {
  // TearDown destroys just the fixture's map, so this one is destroyed at the end of the test.
  hash_map *other = map_create();
  for (int i = 0; i < 300; i++)
    keys.push_back("name" + std::to_string(i));
  for (int i = 0; i < 300; i++) {
    const char *key = keys[i].c_str();
    uint32_t hash = map_hash(key);
    // Alternates the calls so that both maps receive half of their keys through each form.
    if (i % 2 == 0) {
      ASSERT_EQ(map_insert_hashed(map, key, hash, &keys[i]), 0);
      ASSERT_EQ(map_insert(other, key, &keys[i]), 0);
    } else {
      ASSERT_EQ(map_insert(map, key, &keys[i]), 0);
      ASSERT_EQ(map_insert_hashed(other, key, hash, &keys[i]), 0);
    }
  }
  for (int i = 0; i < 300; i++) {
    const char *key = keys[i].c_str();
    uint32_t hash = map_hash(key);
    for (hash_map *m : {map, other}) {
      void *plain = nullptr;
      void *hashed = nullptr;
      ASSERT_EQ(map_find(m, key, &plain), 0) << key;
      ASSERT_EQ(map_find_hashed(m, key, hash, &hashed), 0) << key;
      EXPECT_EQ(plain, &keys[i]);
      EXPECT_EQ(hashed, &keys[i]);
    }
  }
  void *value = &keys[0];
  EXPECT_EQ(map_find_hashed(map, "absent", map_hash("absent"), &value), MAP_NOT_FOUND);
  EXPECT_EQ(value, nullptr);
  map_destroy(other);
}

TEST_F(MapFixture, ErasingByHashGivesTheErasedValueAndLeavesTheOthers) {
  fill(300);
  for (int i = 0; i < 300; i += 3) {
    const char *key = keys[i].c_str();
    void *value = nullptr;
    ASSERT_EQ(map_erase_hashed(map, key, map_hash(key), &value), 0) << key;
    EXPECT_EQ(value, &keys[i]);
    // Preset again to show that a failed erase clears the output.
    value = &keys[0];
    EXPECT_EQ(map_erase_hashed(map, key, map_hash(key), &value), MAP_NOT_FOUND) << key;
    EXPECT_EQ(value, nullptr);
  }
  EXPECT_EQ(map->count, 200);
  for (int i = 0; i < 300; i++) {
    void *value = nullptr;
    EXPECT_EQ(map_find(map, keys[i].c_str(), &value), i % 3 == 0 ? MAP_NOT_FOUND : 0) << keys[i];
    EXPECT_EQ(value, i % 3 == 0 ? nullptr : &keys[i]);
  }
  // A map that has had no insert has no buckets, and erasing by hash must cope with that.
  hash_map *fresh = map_create();
  void *value = &keys[0];
  EXPECT_EQ(map_erase_hashed(fresh, "key0", map_hash("key0"), &value), MAP_NOT_FOUND);
  EXPECT_EQ(value, nullptr);
  map_destroy(fresh);
}

// Iteration order can reach the output (it decides which definitions are
// met first), so it is checked against a plain model of chained buckets:
// inserts append to the bucket's chain (an equal key keeps its place),
// erasures close the gap, growth re-inserts in bucket and chain order, and
// the count grows on every insert, also a replacing one.
TEST_F(MapFixture, IterationFollowsBucketsAndChainsThroughGrowthErasureAndReplacement) {
  struct model_entry {
    const char *key;
    void *value;
  };
  std::vector<std::vector<model_entry>> model(256);
  int model_count = 0;
  // The mask replaces a modulo and needs a power of two: with 256 buckets it keeps the low eight
  // bits of the hash.
  auto bucket = [&](const char *key, size_t buckets) { return map_hash(key) & (buckets - 1); };
  auto model_insert = [&](const char *key, void *value) {
    // The test comes before the search for an equal key, so a replacing insert can trigger growth
    // as well.
    if (model_count >= static_cast<int>(model.size()) / 2) {
      std::vector<std::vector<model_entry>> grown(model.size() * 2);
      // Growth counts the real entries anew and so drops the surplus from replacements: one key
      // inserted three times counts as 3 before growth and as 1 after it.
      model_count = 0;
      for (auto &chain : model)
        for (auto &entry : chain) {
          grown[bucket(entry.key, grown.size())].push_back(entry);
          model_count++;
        }
      model.swap(grown);
    }
    auto &chain = model[bucket(key, model.size())];
    bool replaced = false;
    for (auto &entry : chain)
      if (std::string(entry.key) == key) {
        entry = {key, value};
        replaced = true;
      }
    if (!replaced)
      chain.push_back({key, value});
    model_count++;
  };
  auto model_erase = [&](const char *key) {
    auto &chain = model[bucket(key, model.size())];
    for (size_t i = 0; i < chain.size(); i++)
      if (std::string(chain[i].key) == key) {
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
        // Lowered just when the key was found. A key inserted twice and erased once therefore
        // leaves a count of 1 with no entry.
        model_count--;
        return;
      }
  };
  auto check = [&](const char *when) {
    // Vectors, not sets, because the order itself is under test.
    std::vector<void *> expected, seen;
    for (auto &chain : model)
      for (auto &entry : chain)
        expected.push_back(entry.value);
    for (void *v = map_first_value(map); v != nullptr; v = map_next_value(map))
      seen.push_back(v);
    EXPECT_EQ(seen, expected) << when;
    EXPECT_EQ(map->capacity, static_cast<int32_t>(model.size())) << when;
    EXPECT_EQ(map->count, model_count) << when;
  };
  // 7919 shares no factor with 1000, so the 700 keys are distinct but come in scattered order: k0,
  // k919, k838 and so on.
  for (int i = 0; i < 700; i++)
    keys.push_back("k" + std::to_string(i * 7919 % 1000));
  // Sized once and never resized, so the addresses stored in the map stay valid.
  std::vector<int> values(keys.size());
  for (size_t i = 0; i < keys.size(); i++) {
    ASSERT_EQ(map_insert(map, keys[i].c_str(), &values[i]), 0);
    model_insert(keys[i].c_str(), &values[i]);
    // Every fifth step also takes an earlier key out again, and every
    // seventh puts a new value under one that is still in.
    if (i % 5 == 4) {
      const char *gone = keys[i / 2].c_str();
      map_erase(map, gone);
      model_erase(gone);
    }
    if (i % 7 == 6) {
      const char *again = keys[i - 1].c_str();
      // Stores the address that keys[i - 3] was inserted with, so two keys can share a value and a
      // swap of places shows in the order.
      ASSERT_EQ(map_insert(map, again, &values[i - 3]), 0);
      model_insert(again, &values[i - 3]);
    }
    if (i % 100 == 99)
      check(keys[i].c_str());
  }
  check("end");
}
