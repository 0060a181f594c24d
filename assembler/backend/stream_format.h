// The fields each stream command carries, for the stream's reader and its
// text form. The stream is binary: a command is its op byte (the letter of
// stream_op) followed by its fields; a number is a zigzag varint (7 bits a
// byte, low bits first, the top bit set on every byte but the last), a name
// its length as a number, its characters and a NUL (so that readers can use
// it in place).
#pragma once

#include <cstdint>

#include "backend.h"

enum field_layout : uint8_t {
  LAYOUT_UNKNOWN,
  LAYOUT_NONE,       // FILE_END
  LAYOUT_INT,        // LINE <line>
  LAYOUT_INT2,       // FILL_8 <count> <value>
  LAYOUT_INT4,       // INCBIN <id> <swap> <skip> <length>
  LAYOUT_NAME,       // LABEL <name>
  LAYOUT_INT_NAME,   // REF_CP1610_BRANCH <control> <name>
  LAYOUT_NAMESPACE,  // NAMESPACE NAMESPACE_NONE, or NAMESPACE_NAMED <name>
  LAYOUT_BITS,       // BITS <width> <bits_op> <value or name>, or BITS BITS_FINISH
};

struct stream_layouts {
  field_layout by_op[256];
  constexpr stream_layouts() : by_op() {
    constexpr struct {
      stream_op op;
      field_layout layout;
    } rows[] = {
        {stream_op::FILE_END, LAYOUT_NONE},
        {stream_op::FILE_ID, LAYOUT_INT},
        {stream_op::LINE, LAYOUT_INT},
        {stream_op::NAMESPACE, LAYOUT_NAMESPACE},
        {stream_op::BANK_SLOT, LAYOUT_INT2},
        {stream_op::ORIGIN, LAYOUT_INT},
        {stream_op::BASE, LAYOUT_INT},
        {stream_op::SECTION, LAYOUT_INT},
        {stream_op::SECTION_AT, LAYOUT_INT2},
        {stream_op::SECTION_END, LAYOUT_NONE},
        {stream_op::LABEL, LAYOUT_NAME},
        {stream_op::SYMBOL, LAYOUT_NAME},
        {stream_op::BREAKPOINT, LAYOUT_NONE},
        {stream_op::BYTE, LAYOUT_INT},
        {stream_op::WORD, LAYOUT_INT},
        {stream_op::VALUE_24, LAYOUT_INT},
        {stream_op::VALUE_32, LAYOUT_INT},
        {stream_op::FILL_8, LAYOUT_INT2},
        {stream_op::SKIP, LAYOUT_INT2},
        {stream_op::FILL_16, LAYOUT_INT2},
        {stream_op::FILL_24, LAYOUT_INT2},
        {stream_op::FILL_32, LAYOUT_INT2},
        {stream_op::INCBIN, LAYOUT_INT4},
        {stream_op::CALC_8, LAYOUT_INT},
        {stream_op::CALC_16, LAYOUT_INT},
        {stream_op::CALC_24, LAYOUT_INT},
        {stream_op::CALC_32, LAYOUT_INT},
        {stream_op::CALC_CP1610_ADDRESS, LAYOUT_INT},
        {stream_op::CALC_CP1610_BRANCH, LAYOUT_INT2},
        {stream_op::ASSERT, LAYOUT_INT},
        {stream_op::CALC_16_SECOND, LAYOUT_INT},
        {stream_op::CALC_8_EVEN, LAYOUT_INT},
        {stream_op::CALC_13, LAYOUT_INT2},
        {stream_op::CALC_10, LAYOUT_INT2},
        {stream_op::CALC_7, LAYOUT_INT},
        {stream_op::REF_8, LAYOUT_NAME},
        {stream_op::REF_8_SECOND, LAYOUT_NAME},
        {stream_op::REF_16, LAYOUT_NAME},
        {stream_op::REF_24, LAYOUT_NAME},
        {stream_op::REF_32, LAYOUT_NAME},
        {stream_op::REF_CP1610_ADDRESS, LAYOUT_NAME},
        {stream_op::REF_CP1610_BRANCH, LAYOUT_INT_NAME},
        {stream_op::REF_8_EVEN, LAYOUT_NAME},
        {stream_op::REF_16_SECOND, LAYOUT_NAME},
        {stream_op::REF_16_THIRD, LAYOUT_NAME},
        {stream_op::REF_13, LAYOUT_INT_NAME},
        {stream_op::REF_10, LAYOUT_INT_NAME},
        {stream_op::REF_NBIT, LAYOUT_INT_NAME},
        {stream_op::REF_8_BRANCH, LAYOUT_NAME},
        {stream_op::REF_12_BRANCH, LAYOUT_INT_NAME},
        {stream_op::REF_PC_RELATIVE, LAYOUT_INT_NAME},
        {stream_op::BITS, LAYOUT_BITS},
        {stream_op::SWAP_NEXT, LAYOUT_NONE},
        {stream_op::SPECIAL_VALUE, LAYOUT_INT},
        {stream_op::SAVE_ADDRESS, LAYOUT_NONE},
        {stream_op::RESTORE_ADDRESS, LAYOUT_NONE},
        {stream_op::BLOCK, LAYOUT_INT},
        {stream_op::BLOCK_END, LAYOUT_NONE},
        {stream_op::STRUCT_POSITION, LAYOUT_INT2},
        {stream_op::MACRO_START, LAYOUT_INT_NAME},
        {stream_op::MACRO_END, LAYOUT_INT_NAME},
        {stream_op::REPETITION_START, LAYOUT_NONE},
        {stream_op::REPETITION_END, LAYOUT_NONE},
    };
    for (const auto &row : rows)
      by_op[static_cast<unsigned char>(row.op)] = row.layout;
  }
};
inline constexpr stream_layouts stream_layout_table;

inline field_layout layout_of(stream_op op) { return stream_layout_table.by_op[static_cast<unsigned char>(op)]; }

// The longest number: 32 bits in 7-bit groups.
inline constexpr int STREAM_NUMBER_ROOM = 5;

inline char *put_stream_number(char *out, int32_t value) {
  uint32_t z = (static_cast<uint32_t>(value) << 1) ^ (0U - (static_cast<uint32_t>(value) >> 31));
  while (z >= 0x80) {
    *out++ = static_cast<char>(z | 0x80);
    z >>= 7;
  }
  *out++ = static_cast<char>(z);
  return out;
}
