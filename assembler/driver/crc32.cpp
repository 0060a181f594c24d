// CRC-32, reflected, polynomial 0xEDB88320: the hash maps' hash and the file
// checksums of the object file. Eight bytes at a time through eight tables
// (each table is the one before it advanced by one more zero byte); the
// value is the same as the byte-at-a-time form gives.
#include <array>
#include <cstring>

#include "hashmap.h"

namespace {

using crc_tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr crc_tables make_crc_tables() {
  crc_tables tables{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++)
      c = (c & 1U) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    tables[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; n++)
    for (size_t t = 1; t < 8; t++)
      tables[t][n] = tables[0][tables[t - 1][n] & 0xFFU] ^ (tables[t - 1][n] >> 8);
  return tables;
}

constexpr crc_tables tables = make_crc_tables();

// Little-endian 32-bit load at any alignment.
inline uint32_t load32(const unsigned char *p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t crc32(const unsigned char *bytes, size_t length) {
  uint32_t c = 0xFFFFFFFFU;
  while (length >= 8) {
    uint32_t low = load32(bytes) ^ c;
    uint32_t high = load32(bytes + 4);
    c = tables[7][low & 0xFFU] ^ tables[6][(low >> 8) & 0xFFU] ^ tables[5][(low >> 16) & 0xFFU] ^ tables[4][low >> 24] ^
        tables[3][high & 0xFFU] ^ tables[2][(high >> 8) & 0xFFU] ^ tables[1][(high >> 16) & 0xFFU] ^
        tables[0][high >> 24];
    bytes += 8;
    length -= 8;
  }
  while (length-- > 0)
    c = tables[0][(c ^ *bytes++) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}

// Four bytes at a time while none of them is the NUL (each is read only
// after the one before it was seen to be no NUL), then byte by byte.
uint32_t crc32_text(const char *text) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  uint32_t c = 0xFFFFFFFFU;
  while (p[0] != 0 && p[1] != 0 && p[2] != 0 && p[3] != 0) {
    c ^= load32(p);
    c = tables[3][c & 0xFFU] ^ tables[2][(c >> 8) & 0xFFU] ^ tables[1][(c >> 16) & 0xFFU] ^ tables[0][c >> 24];
    p += 4;
  }
  for (; *p != 0; p++)
    c = tables[0][(c ^ *p) & 0xFFU] ^ (c >> 8);
  return c ^ 0xFFFFFFFFU;
}
