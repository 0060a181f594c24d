// The CP1610 instruction set, decoded from its bit fields.
//
// Opcode words are 10 bits wide ($000 to $3FF):
//   $000-$007  implied: HLT SDBD EIS DIS (J/JSR prefix $004) TCI CLRC SETC
//   $008-$03F  one register: INCR DECR COMR NEGR ADCR GSWD/NOP/SIN RSWD
//   $040-$07F  shifts and rotates on R0-R3, bit 2 = by two
//   $080-$1FF  register to register: MOVR ADDR SUBR CMPR ANDR XORR
//              (MOVR s, R7 is JR s; MOVR r, r is TSTR r; XORR r, r is CLRR r)
//   $200-$23F  branches: condition in bits 0-3, bit 4 external (BEXT),
//              bit 5 backwards; a displacement word follows
//   $240-$3FF  MVO MVI ADD SUB CMP AND XOR with the mode in bits 3-5:
//              0 direct (an address word follows), 1-6 indirect through
//              that register (MVO@ through R6 is PSHR, MVI@ through R6 is
//              PULR), 7 immediate (a value word follows; after SDBD two
//              words, the low byte first)
// A jump is $004 and two words: ((a >> 8) & $FC) | (f << 8) | i, then
// a & $3FF, with f the return register field (0-2: R4-R6, 3: none) and i
// the interrupt mode (0 none, 1 enable, 2 disable).
//
// Branches and jumps to labels are always left to the linker: their words
// are padding in the file and a reference or calculation of the kind
// "branch or jump" names the target, with a control byte that carries the
// instruction bits (bit 7 set for a jump: return field in bits 2-3,
// interrupt mode in bits 0-1; clear for a branch: the condition in bits
// 0-4, bit 4 external).
#include "cp1610_disassembler.h"

#include <cstdio>

namespace {

// Reference and calculation kinds of the object and library files.
constexpr unsigned REFERENCE_16_BIT = 0;
constexpr unsigned REFERENCE_WORD_ADDRESS = 15;
constexpr unsigned REFERENCE_BRANCH_OR_JUMP = 16;
constexpr unsigned CALCULATION_16_BIT = 1;
constexpr unsigned CALCULATION_WORD_ADDRESS = 12;
constexpr unsigned CALCULATION_BRANCH_OR_JUMP = 13;

const char *const BRANCHES[16] = {"B",    "BC",  "BOV",  "BPL", "BEQ", "BLT", "BLE", "BUSC",
                                  "NOPP", "BNC", "BNOV", "BMI", "BNE", "BGE", "BGT", "BESC"};
const char *const ONE_REGISTER[8] = {nullptr, "INCR", "DECR", "COMR", "NEGR", "ADCR", nullptr, "RSWD"};
const char *const SHIFTS[8] = {"SWAP", "SLL", "RLC", "SLLC", "SLR", "SAR", "RRC", "SARC"};
const char *const REGISTER_PAIRS[8] = {nullptr, nullptr, "MOVR", "ADDR", "SUBR", "CMPR", "ANDR", "XORR"};
const char *const MEMORY[8] = {nullptr, "MVO", "MVI", "ADD", "SUB", "CMP", "AND", "XOR"};
const char *const IMPLIED[8] = {"HLT", "SDBD", "EIS", "DIS", nullptr, "TCI", "CLRC", "SETC"};
const char *const INTERRUPT_SUFFIX[4] = {"", "E", "D", nullptr};

std::string hex(uint32_t value, int digits) {
  char text[16];
  snprintf(text, sizeof(text), "%0*X", digits, value);
  return text;
}

std::string reg(unsigned r) { return "R" + std::to_string(r); }

bool is_branch_fill(const linker_fill *f) {
  return f != nullptr &&
         (f->is_calculation ? f->kind == CALCULATION_BRANCH_OR_JUMP : f->kind == REFERENCE_BRANCH_OR_JUMP);
}

// A fill of one 16-bit word: a word address or a plain 16-bit value.
bool is_word_fill(const linker_fill *f) {
  if (f == nullptr)
    return false;
  if (f->is_calculation)
    return f->kind == CALCULATION_16_BIT || f->kind == CALCULATION_WORD_ADDRESS;
  return f->kind == REFERENCE_16_BIT || f->kind == REFERENCE_WORD_ADDRESS;
}

// The text of a branch or jump whose words the linker fills in; null for a
// control byte that names no instruction (interrupt mode 3).
bool filled_branch_text(const linker_fill *f, std::string &text) {
  const unsigned control = f->special;
  if ((control & 128) != 0) {
    const unsigned field = (control >> 2) & 3;
    const char *suffix = INTERRUPT_SUFFIX[control & 3];
    if (suffix == nullptr)
      return false;
    text = field == 3 ? std::string("J") + suffix + " " + f->name
                      : std::string("JSR") + suffix + " " + reg(field + 4) + ", " + f->name;
    return true;
  }
  const unsigned condition = control & 31;
  if ((condition & 16) != 0)
    text = "BEXT " + std::to_string(condition & 15) + ", " + f->name;
  else
    text = std::string(BRANCHES[condition]) + " " + f->name;
  return true;
}

struct decoder {
  const unsigned char *data;
  size_t size;
  uint32_t first;
  const fill_lookup &fill;

  size_t word_count() const { return size / 2; }
  unsigned word(size_t index) const { return (static_cast<unsigned>(data[2 * index]) << 8) | data[2 * index + 1]; }
  uint32_t word_address(size_t index) const { return first / 2 + static_cast<uint32_t>(index); }
  const linker_fill *fill_at(size_t index) const {
    return fill ? fill(first + static_cast<uint32_t>(2 * index)) : nullptr;
  }

  // The operand word at index: the label or stack that fills it, or its value.
  std::string operand(size_t index, bool immediate) const {
    if (const linker_fill *f = fill_at(index))
      return (immediate ? "#" : "") + f->name;
    return (immediate ? "#$" : "$") + hex(word(index), 4);
  }

  std::string data_word(size_t index) const { return ".DW $" + hex(word(index), 4); }

  // Decodes the instruction at index into text; the count of words it takes.
  size_t decode(size_t index, bool after_sdbd, std::string &text) const {
    const size_t left = word_count() - index;
    if (const linker_fill *f = fill_at(index)) {
      if (is_branch_fill(f) && left >= 2 && filled_branch_text(f, text))
        return 2;
      if (is_word_fill(f)) {
        text = ".DW " + f->name;
        return 1;
      }
    }
    const unsigned w = word(index);
    if (w > 0x3FF) {
      text = data_word(index);
      return 1;
    }
    const unsigned low3 = w & 7;
    const unsigned mid3 = (w >> 3) & 7;
    const unsigned group = w >> 6;
    if (w == 0x004) {
      if (left >= 3 && is_branch_fill(fill_at(index + 1)) && (fill_at(index + 1)->special & 128) != 0 &&
          filled_branch_text(fill_at(index + 1), text))
        return 3;
      if (left < 3 || fill_at(index + 1) != nullptr || fill_at(index + 2) != nullptr) {
        text = data_word(index);
        return 1;
      }
      const unsigned w1 = word(index + 1);
      const unsigned w2 = word(index + 2);
      const unsigned field = (w1 >> 8) & 3;
      const char *suffix = INTERRUPT_SUFFIX[w1 & 3];
      if (suffix == nullptr || w1 > 0x3FF || w2 > 0x3FF) {
        text = data_word(index);
        return 1;
      }
      const std::string address = "$" + hex(((w1 & 0xFC) << 8) | w2, 4);
      text = field == 3 ? std::string("J") + suffix + " " + address
                        : std::string("JSR") + suffix + " " + reg(field + 4) + ", " + address;
      return 3;
    }
    if (w < 0x008) {
      text = IMPLIED[w];
      return 1;
    }
    if (w < 0x040) {
      if (mid3 == 6) {
        // $030-$033 GSWD, $034/$035 NOP, $036/$037 SIN (bit 0: the operand 2).
        if (low3 < 4)
          text = "GSWD " + reg(low3);
        else
          text = std::string(low3 < 6 ? "NOP" : "SIN") + ((low3 & 1) != 0 ? " 2" : "");
        return 1;
      }
      text = std::string(ONE_REGISTER[mid3]) + " " + reg(low3);
      return 1;
    }
    if (w < 0x080) {
      text = std::string(SHIFTS[mid3]) + " " + reg(w & 3) + ((w & 4) != 0 ? ", 2" : "");
      return 1;
    }
    if (w < 0x200) {
      const unsigned s = mid3;
      const unsigned d = low3;
      if (group == 2 && s == d)
        text = "TSTR " + reg(s);
      else if (group == 2 && d == 7)
        text = "JR " + reg(s);
      else if (group == 7 && s == d)
        text = "CLRR " + reg(s);
      else
        text = std::string(REGISTER_PAIRS[group]) + " " + reg(s) + ", " + reg(d);
      return 1;
    }
    if (w < 0x240) {
      if (left < 2 || fill_at(index + 1) != nullptr) {
        text = data_word(index);
        return 1;
      }
      const unsigned displacement = word(index + 1);
      if (w == 0x208 && displacement == 0) {
        text = "NOPP";
        return 2;
      }
      // After the two words the program counter is 2 further on; a
      // backward displacement counts from the word before that.
      const uint32_t after = word_address(index) + 2;
      const uint32_t target = ((w & 32) != 0 ? after - 1 - displacement : after + displacement) & 0xFFFF;
      const std::string where = "$" + hex(target, 4);
      const unsigned condition = w & 15;
      text = (w & 16) != 0 ? "BEXT " + std::to_string(condition) + ", " + where
                           : std::string(BRANCHES[condition]) + " " + where;
      return 2;
    }
    const std::string name = MEMORY[group - 8];
    const bool store = group == 9;
    const unsigned r = low3;
    if (mid3 == 0) {
      if (left < 2) {
        text = data_word(index);
        return 1;
      }
      text = store ? name + " " + reg(r) + ", " + operand(index + 1, false)
                   : name + " " + operand(index + 1, false) + ", " + reg(r);
      return 2;
    }
    if (mid3 == 7) {
      const std::string mnemonic = name + "I";
      if (after_sdbd && left >= 3 && fill_at(index + 1) == nullptr && fill_at(index + 2) == nullptr &&
          word(index + 1) <= 0xFF && word(index + 2) <= 0xFF) {
        const std::string value = "#$" + hex(word(index + 1) | (word(index + 2) << 8), 4);
        text = store ? mnemonic + " " + reg(r) + ", " + value : mnemonic + " " + value + ", " + reg(r);
        return 3;
      }
      if (left < 2) {
        text = data_word(index);
        return 1;
      }
      const std::string value = operand(index + 1, true);
      text = store ? mnemonic + " " + reg(r) + ", " + value : mnemonic + " " + value + ", " + reg(r);
      return 2;
    }
    if (store && mid3 == 6)
      text = "PSHR " + reg(r);
    else if (group == 10 && mid3 == 6)
      text = "PULR " + reg(r);
    else
      text = store ? name + "@ " + reg(r) + ", " + reg(mid3) : name + "@ " + reg(mid3) + ", " + reg(r);
    return 1;
  }
};

}  // namespace

void append_word_dump(const unsigned char *data, size_t size, uint32_t first_byte_offset, std::string &out) {
  for (size_t at = 0; at < size; at += 16) {
    out += "  " + hex((first_byte_offset + static_cast<uint32_t>(at)) / 2, 4) + ":";
    for (size_t i = at; i < at + 16 && i < size; i += 2)
      out += " " + (i + 1 < size ? hex((static_cast<unsigned>(data[i]) << 8) | data[i + 1], 4) : hex(data[i], 2));
    out += "\n";
  }
}

void append_disassembly(const unsigned char *data, size_t size, uint32_t first_byte_offset, const fill_lookup &fill,
                        std::string &out) {
  const decoder d{data, size, first_byte_offset, fill};
  bool after_sdbd = false;
  size_t index = 0;
  while (index < d.word_count()) {
    std::string text;
    const size_t used = d.decode(index, after_sdbd, text);
    after_sdbd = used == 1 && d.fill_at(index) == nullptr && d.word(index) == 0x001;
    std::string words;
    for (size_t i = index; i < index + used; i++)
      words += (i > index ? " " : "") + hex(d.word(i), 4);
    words.resize(words.size() < 14 ? 14 : words.size(), ' ');
    out += "  " + hex(d.word_address(index), 4) + ": " + words + "  " + text + "\n";
    index += used;
  }
  if (size % 2 != 0)
    out += "  " + hex((first_byte_offset + static_cast<uint32_t>(size) - 1) / 2, 4) + ": " + hex(data[size - 1], 2) +
           "              .DB $" + hex(data[size - 1], 2) + "\n";
}
