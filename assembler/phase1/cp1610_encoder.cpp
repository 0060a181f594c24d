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

inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A row matches when its mnemonic begins with the token, case ignored. The
// index takes mnemonics of up to this many characters (the table's have at
// most 4), so no longer token matches.
constexpr int LONGEST_MNEMONIC = 7;

// A token of at most LONGEST_MNEMONIC characters as one key: its bytes, upper
// case, and its length (a NUL byte that a string definition put into a token
// is a byte like any other, so "MV" and "MV" + NUL stay apart).
uint64_t key_of(const char *text, int length) {
  uint64_t key = static_cast<uint64_t>(length) << 56;
  for (int i = 0; i < length; i++)
    key |= static_cast<uint64_t>(static_cast<unsigned char>(upper_ascii(text[i]))) << (8 * i);
  return key;
}

// Every token that matches a row (the prefixes of the mnemonics), each with
// the rows that it matches in table order: found by one hash lookup instead
// of comparing the token with the rows of its first letter.
struct candidate_index {
  static constexpr int SLOTS = 1024;  // a power of two, well above the number of prefixes
  uint64_t key[SLOTS];                // 0: unused
  int16_t first[SLOTS];
  int16_t count[SLOTS];
  int16_t rows[INSTRUCTION_ROW_COUNT * LONGEST_MNEMONIC];  // every row under each of its prefixes
  int32_t row_count;

  static int slot_of(uint64_t k) { return static_cast<int>((k * 0x9E3779B97F4A7C15ULL) >> 54); }

  candidate_index() : key(), first(), count(), rows(), row_count(0) {
    for (int i = 0; i < INSTRUCTION_ROW_COUNT; i++) {
      const char *mnemonic = instruction_table[i].mnemonic;
      const int length = static_cast<int>(std::strlen(mnemonic));
      for (int prefix = 1; prefix <= length && prefix <= LONGEST_MNEMONIC; prefix++) {
        const uint64_t k = key_of(mnemonic, prefix);
        int slot = slot_of(k);
        while (key[slot] != 0 && key[slot] != k)
          slot = (slot + 1) & (SLOTS - 1);
        if (key[slot] == k)
          continue;
        key[slot] = k;
        first[slot] = static_cast<int16_t>(row_count);
        for (int j = 0; j < INSTRUCTION_ROW_COUNT; j++) {
          const char *other = instruction_table[j].mnemonic;
          if (other[0] == mnemonic[0] && static_cast<int>(std::strlen(other)) >= prefix &&
              std::strncmp(other, mnemonic, prefix) == 0)
            rows[row_count++] = static_cast<int16_t>(j);
        }
        count[slot] = static_cast<int16_t>(row_count - first[slot]);
      }
    }
  }

  // The rows the token matches: their first index in rows and their count.
  // text has at least eight bytes to read (the token buffer); the key is
  // key_of's, made from one load with all its letters raised at once.
  void find(const char *text, int length, int *first_row, int *row_total) const {
    *first_row = 0;
    *row_total = 0;
    if (length < 1 || length > LONGEST_MNEMONIC)
      return;
    uint64_t bytes = 0;
    std::memcpy(&bytes, text, sizeof(bytes));
    bytes &= (1ULL << (8 * length)) - 1;
    // a byte below 0x80 from 'a' to 'z' gets its 0x80 bit set in lower
    constexpr uint64_t ONES = 0x0101010101010101ULL;
    const uint64_t seven_bits = bytes & (0x7F * ONES);
    const uint64_t at_least_a = seven_bits + (0x80 - 'a') * ONES;
    const uint64_t above_z = seven_bits + (0x80 - 'z' - 1) * ONES;
    const uint64_t lower = at_least_a & ~above_z & ~bytes & (0x80 * ONES);
    const uint64_t k = (bytes ^ (lower >> 2)) | static_cast<uint64_t>(length) << 56;
    for (int slot = slot_of(k); key[slot] != 0; slot = (slot + 1) & (SLOTS - 1)) {
      if (key[slot] == k) {
        *first_row = first[slot];
        *row_total = count[slot];
        return;
      }
    }
  }
};
const candidate_index candidates;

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
      if (read_register(&c, &s) == FAILED || !comma_at(&c) || read_register(&c, &r) == FAILED || !finish_operands_at(c))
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
  const char *const text = source_text;
  const int32_t size = source_size;
  int32_t c = *cursor;
  while (c < size && (text[c] == ' ' || text[c] == '\t'))
    c++;
  if (c + 1 >= size)
    return FAILED;
  // "| 0x20" gives a letter its lower case and turns no other character into a letter
  const char first = static_cast<char>(text[c] | 0x20);
  const char second = text[c + 1];
  int32_t found = -1;
  if (first == 'r' && second >= '0' && second <= '7')
    found = second - '0';
  else if (first == 's' && (second | 0x20) == 'p')
    found = 6;
  else if (first == 'p' && (second | 0x20) == 'c')
    found = 7;
  if (found < 0)
    return FAILED;
  // "R1_loop" and "PC2" are names.
  char after = c + 2 < size ? text[c + 2] : '\0';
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
        // names are short: a loop costs less than the two library calls
        size_t length = 0;
        for (; length < MAX_NAME_LENGTH && label_text[length] != '\0'; length++)
          name_buffer[length] = label_text[length];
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

int encode_rows(int first, int count);

int encode_instruction() {
  int first = 0;
  int count = 0;
  candidates.find(token_buffer, token_length, &first, &count);
  // "N(9, 10)" with a macro N: the rows are tried first, and a row that
  // does not fit only means that the macro takes the line.
  macro_record *macro = nullptr;
  if (count > 0 && source_cursor < source_size && source_text[source_cursor] == '(') {
    reports_muted++;
    int found = find_macro(token_buffer, 1, &macro);
    reports_muted--;
    if (found == FAILED)
      macro = nullptr;
  }
  if (macro == nullptr)
    return encode_rows(first, count);
  const int32_t cursor_before = source_cursor;
  const int32_t stacks_before = s_stack_calculations_count;
  const size_t stream_before = stream_end();
  const int32_t line_before = current_line();
  const int32_t at_line_start_before = at_line_start;
  const int sdbd_before = sdbd_pending;
  reports_muted++;
  int result = encode_rows(first, count);
  reports_muted--;
  if (result == NOT_RECOGNISED)
    return result;
  // A row took the line after all: again aloud, for its own messages.
  discard_stacks_from(stacks_before);
  stream_truncate(stream_before);
  if (!active_files.empty())
    active_files.back().line = line_before;
  at_line_start = at_line_start_before;
  sdbd_pending = sdbd_before;
  source_cursor = cursor_before;
  return encode_rows(first, count);
}

int encode_rows(int first, int count) {
  for (int n = first; n < first + count; n++) {
    const instruction_row &row = instruction_table[candidates.rows[n]];
    int32_t stacks_before = s_stack_calculations_count;
    // A value operand may read across a continued line ("\" before the
    // line break) and count that break: a row that does not fit takes the
    // count and its line command back, or every row tried would count it.
    const size_t stream_before = stream_end();
    const int32_t line_before = current_line();
    const int32_t at_line_start_before = at_line_start;
    int result = encode_form(row);
    if (result == NOT_RECOGNISED) {
      discard_stacks_from(stacks_before);
      stream_truncate(stream_before);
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
