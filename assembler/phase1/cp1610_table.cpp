// The CP1610 instruction table. The encoder tries the rows of a first
// letter in this order and takes the first one whose mnemonic begins with the
// token and whose operands fit, so "AD" is ADCR if it can be, then ADD, and
// so on: the order is part of the language and must not be sorted.
#include <cctype>

#include "phase1.h"

// For the branch forms the opcode is the branch condition, for the jump forms
// the interrupt mode (0 none, 1 enable, 2 disable). JR, TSTR, CLRR, PSHR and
// PULR are other instructions with a register repeated or fixed: their opcode
// is the word with register 0.
const instruction_row instruction_table[INSTRUCTION_ROW_COUNT + 1] = {
    {"ADCR", 0x028, operand_form::one_register},
    {"ADD", 0x2C0, operand_form::direct},
    {"ADD@", 0x2C0, operand_form::indirect},
    {"ADDI", 0x2C0, operand_form::immediate, row_flags::takes_double_byte},
    {"ADDR", 0x0C0, operand_form::register_pair},
    {"AND", 0x380, operand_form::direct},
    {"AND@", 0x380, operand_form::indirect},
    {"ANDI", 0x380, operand_form::immediate, row_flags::takes_double_byte},
    {"ANDR", 0x180, operand_form::register_pair},
    {"B", 0x000, operand_form::branch},
    {"BC", 0x001, operand_form::branch},
    {"BEQ", 0x004, operand_form::branch},
    {"BESC", 0x00F, operand_form::branch},
    {"BEXT", 0x000, operand_form::external_branch},
    {"BGE", 0x00D, operand_form::branch},
    {"BGT", 0x00E, operand_form::branch},
    {"BLE", 0x006, operand_form::branch},
    {"BLGE", 0x001, operand_form::branch},
    {"BLLT", 0x009, operand_form::branch},
    {"BLT", 0x005, operand_form::branch},
    {"BMI", 0x00B, operand_form::branch},
    {"BNC", 0x009, operand_form::branch},
    {"BNE", 0x00C, operand_form::branch},
    {"BNEQ", 0x00C, operand_form::branch},
    {"BNOV", 0x00A, operand_form::branch},
    {"BNZ", 0x00C, operand_form::branch},
    {"BOV", 0x002, operand_form::branch},
    {"BPL", 0x003, operand_form::branch},
    {"BUSC", 0x007, operand_form::branch},
    {"BZ", 0x004, operand_form::branch},
    {"BZE", 0x004, operand_form::branch},
    {"CALL", 0x000, operand_form::jump_subroutine, row_flags::implied_r5},
    {"CLRC", 0x006, operand_form::none},
    {"CLRR", 0x1C0, operand_form::clear_register},
    {"CMP", 0x340, operand_form::direct},
    {"CMP@", 0x340, operand_form::indirect},
    {"CMPI", 0x340, operand_form::immediate, row_flags::takes_double_byte},
    {"CMPR", 0x140, operand_form::register_pair},
    {"COMR", 0x018, operand_form::one_register},
    {"DECR", 0x010, operand_form::one_register},
    {"DIS", 0x003, operand_form::none},
    {"EIS", 0x002, operand_form::none},
    {"GSWD", 0x030, operand_form::low_register},
    {"HLT", 0x000, operand_form::none},
    {"INCR", 0x008, operand_form::one_register},
    {"J", 0x000, operand_form::jump},
    {"JD", 0x002, operand_form::jump},
    {"JE", 0x001, operand_form::jump},
    {"JR", 0x087, operand_form::jump_register},
    {"JSR", 0x000, operand_form::jump_subroutine},
    {"JSRD", 0x002, operand_form::jump_subroutine},
    {"JSRE", 0x001, operand_form::jump_subroutine},
    {"MVI", 0x280, operand_form::direct},
    {"MVI@", 0x280, operand_form::indirect},
    {"MVII", 0x280, operand_form::immediate, row_flags::takes_double_byte},
    {"MVO", 0x240, operand_form::direct, row_flags::register_first},
    {"MVO@", 0x240, operand_form::indirect, row_flags::register_first},
    {"MVOI", 0x240, operand_form::immediate, row_flags::register_first | row_flags::takes_double_byte},
    {"MOVR", 0x080, operand_form::register_pair},
    {"NEGR", 0x020, operand_form::one_register},
    {"NOP", 0x034, operand_form::none},
    {"NOPP", 0x008, operand_form::branch, row_flags::operand_optional},
    {"PSHR", 0x270, operand_form::push_register},
    {"PULR", 0x2B0, operand_form::pull_register},
    {"RLC", 0x050, operand_form::shift},
    {"RRC", 0x070, operand_form::shift},
    {"RSWD", 0x038, operand_form::one_register},
    {"SAR", 0x068, operand_form::shift},
    {"SARC", 0x078, operand_form::shift},
    {"SDBD", 0x001, operand_form::none, row_flags::starts_double_byte},
    {"SETC", 0x007, operand_form::none},
    {"SIN", 0x036, operand_form::none, row_flags::optional_two},
    {"SLL", 0x048, operand_form::shift},
    {"SLLC", 0x058, operand_form::shift},
    {"SLR", 0x060, operand_form::shift},
    {"SUB", 0x300, operand_form::direct},
    {"SUB@", 0x300, operand_form::indirect},
    {"SUBI", 0x300, operand_form::immediate, row_flags::takes_double_byte},
    {"SUBR", 0x100, operand_form::register_pair},
    {"SWAP", 0x040, operand_form::shift},
    {"TCI", 0x005, operand_form::none},
    {"TSTR", 0x080, operand_form::test_register},
    {"XOR", 0x3C0, operand_form::direct},
    {"XOR@", 0x3C0, operand_form::indirect},
    {"XORI", 0x3C0, operand_form::immediate, row_flags::takes_double_byte},
    {"XORR", 0x1C0, operand_form::register_pair},
    {"E", 0x000, operand_form::end},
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
