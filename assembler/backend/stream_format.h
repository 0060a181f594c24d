// The binary form of the stream's fields, for its writer, reader and text
// form (the fields each command carries are in backend.h, stream_layout_table).
// A command is its op byte (the letter of stream_op) followed by its fields; a
// number is a zigzag varint (7 bits a byte, low bits first, the top bit set on
// every byte but the last), a name its length as a number, its characters and
// a NUL (so that readers can use it in place).
#pragma once

#include <cstdint>

#include "backend.h"

// The longest number: 32 bits in 7-bit groups.
inline constexpr int STREAM_NUMBER_ROOM = 5;

// The zigzag form of a number: the sign moved to the low bit, so that small
// numbers of either sign take few bytes (stream_unzigzag undoes it).
inline uint32_t stream_zigzag(int32_t value) {
  return (static_cast<uint32_t>(value) << 1) ^ (0U - (static_cast<uint32_t>(value) >> 31));
}

inline char *put_stream_number(char *out, int32_t value) {
  uint32_t z = stream_zigzag(value);
  while (z >= 0x80) {
    *out++ = static_cast<char>(z | 0x80);
    z >>= 7;
  }
  *out++ = static_cast<char>(z);
  return out;
}
