// The CP1610 instruction table. The encoder tries the rows of a first
// letter in this order and takes the first one whose mnemonic begins with the
// token and whose operands fit, so "AD" is ADCR if it can be, then ADD, and
// so on: the order is part of the language and must not be sorted.
#include <cctype>

#include "phase1.h"

// Forms: 0 none, 1 one register, 2 R0-R3, 3 shift "r[, 1|2]", 4 "s, d",
// 5 branch, 6 BEXT "e, v", 7 jump, 8 "r, v" jump to subroutine, 9 direct,
// 10 indirect, 11 immediate, 12 JR, 13 TSTR, 14 CLRR, 15 PSHR, 16 PULR.
// For forms 5 and 6 the opcode is the branch condition, for 7 and 8 the
// interrupt mode (0 none, 1 enable, 2 disable).
const instruction_row instruction_table[INSTRUCTION_ROW_COUNT + 1] = {
    {"ADCR", 0x028, 1},
    {"ADD", 0x2C0, 9},
    {"ADD@", 0x2C0, 10},
    {"ADDI", 0x2C0, 11},
    {"ADDR", 0x0C0, 4},
    {"AND", 0x380, 9},
    {"AND@", 0x380, 10},
    {"ANDI", 0x380, 11},
    {"ANDR", 0x180, 4},
    {"B", 0x000, 5},
    {"BC", 0x001, 5},
    {"BEQ", 0x004, 5},
    {"BESC", 0x00F, 5},
    {"BEXT", 0x000, 6},
    {"BGE", 0x00D, 5},
    {"BGT", 0x00E, 5},
    {"BLE", 0x006, 5},
    {"BLGE", 0x001, 5},
    {"BLLT", 0x009, 5},
    {"BLT", 0x005, 5},
    {"BMI", 0x00B, 5},
    {"BNC", 0x009, 5},
    {"BNE", 0x00C, 5},
    {"BNEQ", 0x00C, 5},
    {"BNOV", 0x00A, 5},
    {"BNZ", 0x00C, 5},
    {"BOV", 0x002, 5},
    {"BPL", 0x003, 5},
    {"BUSC", 0x007, 5},
    {"BZ", 0x004, 5},
    {"BZE", 0x004, 5},
    {"CALL", 0x000, 8},
    {"CLRC", 0x006, 0},
    {"CLRR", 0x000, 14},
    {"CMP", 0x340, 9},
    {"CMP@", 0x340, 10},
    {"CMPI", 0x340, 11},
    {"CMPR", 0x140, 4},
    {"COMR", 0x018, 1},
    {"DECR", 0x010, 1},
    {"DIS", 0x003, 0},
    {"EIS", 0x002, 0},
    {"GSWD", 0x030, 2},
    {"HLT", 0x000, 0},
    {"INCR", 0x008, 1},
    {"J", 0x000, 7},
    {"JD", 0x002, 7},
    {"JE", 0x001, 7},
    {"JR", 0x000, 12},
    {"JSR", 0x000, 8},
    {"JSRD", 0x002, 8},
    {"JSRE", 0x001, 8},
    {"MVI", 0x280, 9},
    {"MVI@", 0x280, 10},
    {"MVII", 0x280, 11},
    {"MVO", 0x240, 9},
    {"MVO@", 0x240, 10},
    {"MVOI", 0x240, 11},
    {"MOVR", 0x080, 4},
    {"NEGR", 0x020, 1},
    {"NOP", 0x034, 0},
    {"NOPP", 0x008, 5},
    {"PSHR", 0x000, 15},
    {"PULR", 0x000, 16},
    {"RLC", 0x050, 3},
    {"RRC", 0x070, 3},
    {"RSWD", 0x038, 1},
    {"SAR", 0x068, 3},
    {"SARC", 0x078, 3},
    {"SDBD", 0x001, 0},
    {"SETC", 0x007, 0},
    {"SIN", 0x036, 0},
    {"SLL", 0x048, 3},
    {"SLLC", 0x058, 3},
    {"SLR", 0x060, 3},
    {"SUB", 0x300, 9},
    {"SUB@", 0x300, 10},
    {"SUBI", 0x300, 11},
    {"SUBR", 0x100, 4},
    {"SWAP", 0x040, 3},
    {"TCI", 0x005, 0},
    {"TSTR", 0x000, 13},
    {"XOR", 0x3C0, 9},
    {"XOR@", 0x3C0, 10},
    {"XORI", 0x3C0, 11},
    {"XORR", 0x1C0, 4},
    {"E", 0x000, 255},
};

namespace {

struct group_index {
  int first[256];
  int count[256];
  group_index() : first(), count() {
    for (int i = 0; i < INSTRUCTION_ROW_COUNT; i++) {
      unsigned char c = static_cast<unsigned char>(instruction_table[i].mnemonic[0]);
      if (count[c]++ == 0)
        first[c] = i;
    }
    for (int c = 'a'; c <= 'z'; c++) {
      first[c] = first[c - 'a' + 'A'];
      count[c] = count[c - 'a' + 'A'];
    }
  }
};
const group_index groups;

}  // namespace

void instruction_group(unsigned char c, int *first, int *count) {
  *first = groups.first[c];
  *count = groups.count[c];
}
