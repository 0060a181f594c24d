// CP1610 instruction encoding: finished words for what is known now, and
// reference and calculation commands that phase 4 completes (branch
// displacements and the split of label addresses into jump fields are its
// work; the encoder supplies the instruction bits).
#include <cctype>
#include <cstring>

#include "backend.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

int32_t sdbd_pending = 0;  // set by SDBD, cleared by every other instruction

namespace {

struct value_operand {
  int kind;
  int32_t value;  // the number, or the stack id of a calculation
  char name[MAX_NAME_LENGTH + 1];
};

// The operands of the row being tried. One instruction has at most two, and
// the encoder never runs while another instruction is half read.
value_operand operand;
value_operand extra_operand;

int32_t current_line() {
  int32_t file_id = 0;
  int32_t line = 0;
  current_source_position(&file_id, &line);
  return line;
}

inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Eight characters as one word, the bytes past a mnemonic's end zero.
uint64_t pack8(const char *text, int length) {
  uint64_t word = 0;
  for (int i = 0; i < length && i < 8; i++)
    word |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
  return word;
}

// The mnemonics packed once, for a match of the token against a row in one
// comparison.
struct packed_mnemonics {
  uint64_t word[INSTRUCTION_ROW_COUNT + 1];
  int32_t length[INSTRUCTION_ROW_COUNT + 1];
  packed_mnemonics() : word(), length() {
    for (int i = 0; i <= INSTRUCTION_ROW_COUNT; i++) {
      length[i] = static_cast<int32_t>(std::strlen(instruction_table[i].mnemonic));
      word[i] = pack8(instruction_table[i].mnemonic, length[i]);
    }
  }
};
const packed_mnemonics packed;

// A row matches when its mnemonic begins with the token (the first eight
// characters count, case ignored).
struct token_key {
  uint64_t word;
  uint64_t mask;
};

token_key key_of_token() {
  int compared = token_length < 8 ? token_length : 8;
  char upper[8] = {};
  for (int i = 0; i < compared; i++)
    upper[i] = upper_ascii(token_buffer[i]);
  token_key key;
  key.word = pack8(upper, compared);
  key.mask = compared >= 8 ? ~0ULL : (1ULL << (8 * compared)) - 1;
  return key;
}

// A token that goes on past the mnemonic's end is another word, also when
// what follows is a NUL byte (a string definition can put one there), which
// the packed words alone would not tell from the end.
bool mnemonic_matches(const token_key &key, int row) {
  return token_length <= packed.length[row] && ((packed.word[row] ^ key.word) & key.mask) == 0;
}

// A speculative parse that did not fit leaves no calculations behind.
void discard_stacks_from(int32_t count) {
  for (int32_t id = count; id < s_stack_calculations_count; id++) {
    stack *s = stack_get(id, 0);
    if (s != nullptr)
      stack_delete(s);
  }
  s_stack_calculations_count = count;
}

int read_register_in(int32_t *cursor, int32_t low, int32_t high, int32_t *number) {
  if (read_register(cursor, number) == FAILED)
    return FAILED;
  return *number >= low && *number <= high ? SUCCEEDED : FAILED;
}

int read_value(int32_t *cursor, value_operand *into) {
  return read_value_operand(cursor, &into->value, &into->kind, into->name);
}

bool is_constant(const value_operand &v, int32_t low, int32_t high) {
  return v.kind == OPERAND_VALUE && v.value >= low && v.value <= high;
}

void emit_line() { stream_command(stream_op::LINE, current_line()); }

// A value that does not fit a word address is an error, not a mismatch.
int check_address(const value_operand &v) {
  if (v.kind == OPERAND_VALUE && static_cast<uint32_t>(v.value) > 0xFFFF) {
    report_error(error_type::INPUT_NUMBER, "Out of 16-bit CP1610 address range.\n");
    return FAILED;
  }
  return SUCCEEDED;
}

void emit_address_word(const value_operand &v) {
  if (v.kind == OPERAND_VALUE) {
    emit_word(v.value);
  } else if (v.kind == OPERAND_LABEL) {
    emit_line();
    stream_command_text(stream_op::REF_CP1610_ADDRESS, v.name);
  } else {
    emit_line();
    stream_command(stream_op::CALC_CP1610_ADDRESS, v.value);
  }
}

bool stack_id_holds_label(int32_t id) {
  stack *s = stack_get(id, 1);
  return s != nullptr && stack_holds_label(s);
}

// Bit 6 of the control byte tells phase 4 that the target is a plain number.
int emit_branch(int32_t condition, const value_operand &v) {
  int32_t bits = condition & 31;
  if (v.kind == OPERAND_LABEL) {
    emit_line();
    stream_command_int_text(stream_op::REF_CP1610_BRANCH, bits, v.name);
    return SUCCEEDED;
  }
  int32_t id = v.value;
  if (v.kind == OPERAND_VALUE) {
    if (stack_create_value_stack(v.value) == FAILED)
      return FAILED;
    id = last_stack_id;
  } else if (stack_id_holds_label(id)) {
    emit_line();
    stream_command2(stream_op::CALC_CP1610_BRANCH, bits, id);
    return SUCCEEDED;
  }
  emit_line();
  stream_command2(stream_op::CALC_CP1610_BRANCH, bits + 64, id);
  return SUCCEEDED;
}

int emit_jump(int32_t register_field, int32_t interrupt_mode, const value_operand &v) {
  if (check_address(v) == FAILED)
    return FAILED;
  emit_word(0x004);
  if (v.kind == OPERAND_VALUE) {
    emit_word(((v.value >> 8) & 0xFC) | (register_field << 8) | interrupt_mode);
    emit_word(v.value & 0x3FF);
    return SUCCEEDED;
  }
  int32_t control = 128 + ((register_field << 2) & 15) + interrupt_mode;
  emit_line();
  if (v.kind == OPERAND_LABEL)
    stream_command_int_text(stream_op::REF_CP1610_BRANCH, control, v.name);
  else
    stream_command2(stream_op::CALC_CP1610_BRANCH, control, v.value);
  return SUCCEEDED;
}

bool has_flag(const instruction_row &row, uint32_t flag) { return (row.flags & flag) != 0; }

int emit_immediate(const instruction_row &row, int32_t word, const value_operand &v) {
  if (sdbd_pending && has_flag(row, row_flags::takes_double_byte)) {
    if (v.kind != OPERAND_VALUE) {
      report_error(error_type::ERROR, "SDBD immediates must be constants.\n");
      return FAILED;
    }
    if (v.value < -32768 || v.value > 65535) {
      report_error(error_type::INPUT_NUMBER, "Out of 16-bit range.\n");
      return FAILED;
    }
    emit_word(word);
    emit_word(v.value & 0xFF);
    emit_word((v.value >> 8) & 0xFF);
    return SUCCEEDED;
  }
  if (check_address(v) == FAILED)
    return FAILED;
  emit_word(word);
  emit_address_word(v);
  return SUCCEEDED;
}

// Each form parses its operands from the cursor behind the token and writes
// nothing unless they all fit; NOT_RECOGNISED sends the matcher to the next row.
int encode_form(const instruction_row &row) {
  const int32_t a = row.opcode;
  const bool stores = has_flag(row, row_flags::register_first);
  int32_t c = source_cursor;
  int32_t r = 0;
  int32_t s = 0;
  int32_t n = 0;

  switch (row.form) {
    case operand_form::none:
      if (finish_operands_at(c)) {
        emit_word(a);
        return SUCCEEDED;
      }
      if (!has_flag(row, row_flags::optional_two))
        return NOT_RECOGNISED;
      comma_at(&c);
      if (read_value(&c, &operand) == FAILED || !is_constant(operand, 2, 2) || !finish_operands_at(c))
        return NOT_RECOGNISED;
      emit_word(a + 1);
      return SUCCEEDED;

    case operand_form::one_register:
    case operand_form::low_register:
      if (read_register_in(&c, 0, row.form == operand_form::one_register ? 7 : 3, &r) == FAILED ||
          !finish_operands_at(c))
        return NOT_RECOGNISED;
      emit_word(a + r);
      return SUCCEEDED;

    case operand_form::shift:
      if (read_register_in(&c, 0, 3, &r) == FAILED)
        return NOT_RECOGNISED;
      n = 1;
      if (comma_at(&c)) {
        if (read_value(&c, &operand) == FAILED || !is_constant(operand, 1, 2))
          return NOT_RECOGNISED;
        n = operand.value;
      }
      if (!finish_operands_at(c))
        return NOT_RECOGNISED;
      emit_word(a + r + (n == 2 ? 4 : 0));
      return SUCCEEDED;

    case operand_form::register_pair:
      if (read_register(&c, &s) == FAILED || !comma_at(&c) || read_register(&c, &r) == FAILED ||
          !finish_operands_at(c))
        return NOT_RECOGNISED;
      emit_word(a + r + 8 * s);
      return SUCCEEDED;

    case operand_form::branch:
      if (has_flag(row, row_flags::operand_optional) && finish_operands_at(c)) {
        emit_word(0x200 + a);  // the branch word of the condition, displacement 0
        emit_word(0x000);
        return SUCCEEDED;
      }
      if (read_value(&c, &operand) == FAILED || !finish_operands_at(c))
        return NOT_RECOGNISED;
      return emit_branch(a, operand);

    case operand_form::external_branch:
      if (read_value(&c, &extra_operand) == FAILED || !is_constant(extra_operand, 0, 15) || !comma_at(&c) ||
          read_value(&c, &operand) == FAILED || !finish_operands_at(c))
        return NOT_RECOGNISED;
      return emit_branch((extra_operand.value & 15) + 16, operand);

    case operand_form::jump:
      if (read_value(&c, &operand) == FAILED || !finish_operands_at(c))
        return NOT_RECOGNISED;
      return emit_jump(3, a, operand);

    case operand_form::jump_subroutine:
      if (has_flag(row, row_flags::implied_r5)) {
        r = 5;
      } else if (read_register_in(&c, 4, 6, &r) == FAILED || !comma_at(&c)) {
        return NOT_RECOGNISED;
      }
      if (read_value(&c, &operand) == FAILED || !finish_operands_at(c))
        return NOT_RECOGNISED;
      return emit_jump(r - 4, a, operand);

    case operand_form::direct:
    case operand_form::immediate:
      if (stores) {
        if (read_register(&c, &r) == FAILED || !comma_at(&c) || read_value(&c, &operand) == FAILED)
          return NOT_RECOGNISED;
      } else if (read_value(&c, &operand) == FAILED || !comma_at(&c) || read_register(&c, &r) == FAILED) {
        return NOT_RECOGNISED;
      }
      if (!finish_operands_at(c))
        return NOT_RECOGNISED;
      if (row.form == operand_form::immediate)
        return emit_immediate(row, a + r + 56, operand);
      if (check_address(operand) == FAILED)
        return FAILED;
      emit_word(a + r);
      emit_address_word(operand);
      return SUCCEEDED;

    case operand_form::indirect: {
      int32_t m = 0;
      bool fits = stores ? read_register(&c, &r) && comma_at(&c) && read_register_in(&c, 1, 6, &m)
                         : read_register_in(&c, 1, 6, &m) && comma_at(&c) && read_register(&c, &r);
      if (!fits || !finish_operands_at(c))
        return NOT_RECOGNISED;
      emit_word(a + r + 8 * m);
      return SUCCEEDED;
    }

    case operand_form::jump_register:
    case operand_form::test_register:
    case operand_form::clear_register:
    case operand_form::push_register:
    case operand_form::pull_register:
      if (read_register(&c, &r) == FAILED || !finish_operands_at(c))
        return NOT_RECOGNISED;
      switch (row.form) {
        case operand_form::jump_register:
          emit_word(a + 8 * r);
          break;
        case operand_form::test_register:
        case operand_form::clear_register:
          emit_word(a + 9 * r);
          break;
        default:
          emit_word(a + r);
          break;
      }
      return SUCCEEDED;

    case operand_form::end:
      return NOT_RECOGNISED;
  }
  return NOT_RECOGNISED;
}

}  // namespace

void emit_word(int32_t value) { stream_command_pair(stream_op::LINE, current_line(), stream_op::WORD, value & 0xFFFF); }

int read_register(int32_t *cursor, int32_t *number) {
  int32_t c = skip_blanks_at(*cursor);
  if (c + 1 >= source_size)
    return FAILED;
  char first = upper_ascii(source_text[c]);
  char second = upper_ascii(source_text[c + 1]);
  int32_t found = -1;
  if (first == 'R' && second >= '0' && second <= '7')
    found = second - '0';
  else if (first == 'S' && second == 'P')
    found = 6;
  else if (first == 'P' && second == 'C')
    found = 7;
  if (found < 0)
    return FAILED;
  // "R1_loop" and "PC2" are names.
  char after = c + 2 < source_size ? source_text[c + 2] : '\0';
  if ((after >= '0' && after <= '9') || (after >= 'A' && after <= 'Z') || (after >= 'a' && after <= 'z') ||
      after == '_')
    return FAILED;
  *number = found;
  *cursor = c + 2;
  return SUCCEEDED;
}

int read_value_operand(int32_t *cursor, int32_t *value, int *kind, char *name_buffer) {
  *kind = OPERAND_NONE;
  int32_t c = skip_blanks_at(*cursor);
  if (c < source_size && source_text[c] == '#')
    c++;
  // No operand begins with a lone "=": "A = 1" is an assignment, and its
  // value must not be read as an instruction operand on the way there.
  if (c >= source_size || source_text[c] == '=')
    return FAILED;
  int32_t saved_cursor = source_cursor;
  source_cursor = c;
  int result = input_number();
  c = source_cursor;
  source_cursor = saved_cursor;
  switch (result) {
    case SUCCEEDED:
      *kind = OPERAND_VALUE;
      *value = number_value;
      break;
    case NUMBER_LABEL:
      *kind = OPERAND_LABEL;
      {
        size_t length = strnlen(label_text, MAX_NAME_LENGTH);
        std::memcpy(name_buffer, label_text, length);
        name_buffer[length] = 0;
      }
      break;
    case NUMBER_STACK:
      *kind = OPERAND_STACK;
      *value = last_stack_id;
      break;
    default:
      return FAILED;
  }
  *cursor = c;
  return SUCCEEDED;
}

int encode_instruction() {
  int first = 0;
  int count = 0;
  instruction_group(static_cast<unsigned char>(token_buffer[0]), &first, &count);
  if (count == 0)
    return NOT_RECOGNISED;
  const token_key key = key_of_token();
  for (int i = first; i < first + count; i++) {
    const instruction_row &row = instruction_table[i];
    if (!mnemonic_matches(key, i))
      continue;
    int32_t stacks_before = s_stack_calculations_count;
    // A value operand may read across a continued line ("\" before the
    // line break) and count that break: a row that does not fit takes the
    // count and its line command back, or every row tried would count it.
    const size_t stream_before = data_stream.size();
    const int32_t line_before = active_files.empty() ? 0 : active_files.back().line;
    const int32_t at_line_start_before = at_line_start;
    int result = encode_form(row);
    if (result == NOT_RECOGNISED) {
      discard_stacks_from(stacks_before);
      data_stream.resize(stream_before);
      if (!active_files.empty())
        active_files.back().line = line_before;
      at_line_start = at_line_start_before;
      continue;
    }
    if (result == SUCCEEDED)
      sdbd_pending = has_flag(row, row_flags::starts_double_byte) ? 1 : 0;
    return result;
  }
  return NOT_RECOGNISED;
}
