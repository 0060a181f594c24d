// The bytes a test lists: 2048 at first, doubled whenever full.
#include <cstdlib>

#include "bincheck.h"

test_bytes::~test_bytes() { std::free(data); }

int test_bytes_allocate(test_bytes *bytes) {
  bytes->data = static_cast<unsigned char *>(std::malloc(TEST_BYTES_INITIAL));
  if (bytes->data == nullptr)
    return FAILED;
  bytes->capacity = TEST_BYTES_INITIAL;
  bytes->count = 0;
  return SUCCEEDED;
}

int test_bytes_add(test_bytes *bytes, unsigned char value, size_t growth_limit) {
  if (bytes->count == bytes->capacity) {
    // The limit is checked against the present capacity, not the doubled one: with a limit of
    // 4096, a full 4096 still grows to 8192, and only a full 8192 overflows.
    if (bytes->capacity > growth_limit)
      return BYTES_OVERFLOW;
    size_t grown = bytes->capacity > 0 ? bytes->capacity * 2 : TEST_BYTES_INITIAL;
    auto *data = static_cast<unsigned char *>(std::realloc(bytes->data, grown));
    // The old block and count stay valid here, so the bytes listed so far can still be compared.
    if (data == nullptr)
      return BYTES_NO_MEMORY;
    bytes->data = data;
    bytes->capacity = grown;
  }
  bytes->data[bytes->count++] = value;
  return BYTES_ADDED;
}
