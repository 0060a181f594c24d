// CRC-32, reflected, polynomial 0xEDB88320: the hash maps' hash and the file
// checksums of the object file.
#include <array>

#include "hashmap.h"

namespace {

constexpr std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++)
      c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> crc_table = make_crc_table();

}  // namespace

uint32_t crc32(const unsigned char *bytes, size_t length) {
  uint32_t c = 0xFFFFFFFFU;
  for (size_t i = 0; i < length; i++)
    c = crc_table[(c ^ bytes[i]) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}
