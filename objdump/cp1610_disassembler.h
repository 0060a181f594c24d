// CP1610 views of the data in object and library files: 16-bit words at
// word addresses, and instructions. The decoding follows the instruction
// set itself; nothing here is shared with the assembler's encoder, so that
// a dump checks what the encoder wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// A place in the data that the linker fills in: an unknown reference to a
// label or a pending calculation, with the file's kind code and the control
// byte ("special") that branches and jumps carry.
struct linker_fill {
  bool is_calculation = false;  // kind is then a calculation kind, else a reference kind
  unsigned kind = 0;
  unsigned special = 0;
  std::string name;  // the label, "stack N", or the value of a one-value stack
};

// The fill that starts at a byte offset of the data, or null.
using fill_lookup = std::function<const linker_fill *(uint32_t byte_offset)>;

// "  WADDR: WWWW WWWW ...", eight words a line; WADDR is the word address
// (byte offset / 2) of the line's first word. Bytes are taken in pairs, the
// first one the high byte, as the assembler writes words; an odd last byte
// prints as two hex digits.
void append_word_dump(const unsigned char *data, size_t size, uint32_t first_byte_offset, std::string &out);

// One line per instruction: "  WADDR: WORDS  TEXT". A word that is no
// instruction prints as ".DW $XXXX"; an operand that the linker fills in
// prints as the name of its label or stack, and a 16-bit place filled in
// outside an instruction as ".DW NAME".
void append_disassembly(const unsigned char *data, size_t size, uint32_t first_byte_offset, const fill_lookup &fill,
                        std::string &out);
