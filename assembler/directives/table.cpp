// .TABLE, .ROW and .DATA: rows of typed columns.
#include <cstring>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "source.h"

// A table definition is kept as one type letter per column, and later data items are checked
// against those letters one by one and passed to the data stream at each column's width. The
// column position lives in the globals below and outlasts a directive, so a row may be spread over
// several .DATA lines. A definition must succeed once before data is accepted. Both directives
// pull their operands from input_number until the end of the line, and its result code decides how
// an item is written.
char table_column_types[MAX_TABLE_COLUMNS + 1];  // 'b', 'w', 'l' or 'd' per column; .TABLE sets them
int32_t table_column_count = 0;
int32_t table_current_column = 0;  // where the next .DATA item goes
int32_t table_defined = 0;

namespace {

// Maps a spelling to a type letter. Several spellings share a letter, so only the letter is kept
// once the column is stored.
struct column_word {
  const char *word;
  char type;
  bool counted;  // takes a count: ds 4
};
constexpr column_word column_words[] = {
    {"db", 'b', false},   {"byte", 'b', false}, {"byt", 'b', false},  {"dw", 'w', false},      {"word", 'w', false},
    {"addr", 'w', false}, {"dl", 'l', false},   {"long", 'l', false}, {"faraddr", 'l', false}, {"dd", 'd', false},
    {"ds", 'b', true},    {"dsb", 'b', true},   {"dsw", 'w', true},   {"dsl", 'l', true},      {"dsd", 'd', true},
};

// The limit is tested before each write, so table_column_count never passes MAX_TABLE_COLUMNS.
// Columns added before a failure stay in the array.
int add_columns(char type, int32_t count) {
  for (int32_t i = 0; i < count; i++) {
    if (table_column_count + 1 > MAX_TABLE_COLUMNS) {
      report_error(error_type::DIRECTIVE_ERROR, ".TABLE is out of size.\n");
      return FAILED;
    }
    table_column_types[table_column_count++] = type;
  }
  return SUCCEEDED;
}

// How one column type is written: plain numbers and strings share value_op, while labels and stack
// calculations need their own operations because their values are not in number_value.
struct column_rule {
  int bits;
  stream_op value_op, label_op, stack_op;
  int32_t max_characters;
  const char *string_message;
};

bool rule_of(char type, column_rule *rule) {
  switch (type) {
    case 'b':
      *rule = {8,
               stream_op::BYTE,
               stream_op::REF_8_SECOND,
               stream_op::CALC_8,
               1,
               ".%s was expecting a byte, got %d bytes instead.\n"};
      return true;
    case 'w':
      *rule = {16,
               stream_op::WORD,
               stream_op::REF_16,
               stream_op::CALC_16,
               2,
               ".%s was expecting a word (2 bytes), got %d bytes instead.\n"};
      return true;
    case 'l':
      *rule = {24,
               stream_op::VALUE_24,
               stream_op::REF_24,
               stream_op::CALC_24,
               3,
               ".%s was expecting a long (3 bytes), got %d bytes instead.\n"};
      return true;
    case 'd':
      *rule = {32,
               stream_op::VALUE_32,
               stream_op::REF_32,
               stream_op::CALC_32,
               4,
               ".%s was expecting a double word (4 bytes), got %d bytes instead.\n"};
      return true;
    default:
      return false;
  }
}

// One item into the current column.
int write_table_item(const char *shown, int result) {
  column_rule rule;
  const char type = table_column_types[table_current_column];
  if (!rule_of(type, &rule)) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s has encountered an unsupported internal datatype \"%c\".\n", shown,
                 type);
    return FAILED;
  }
  // FAILED and the end of the line are handled by the caller, so what reaches the default branch
  // is treated as a string.
  switch (result) {
    case SUCCEEDED:
      if (check_data_width(shown, number_value, rule.bits) == FAILED)
        return FAILED;
      stream_command(rule.value_op, number_value);
      return SUCCEEDED;
    case NUMBER_LABEL:
      // The line goes into the stream ahead of the label reference.
      stream_command(stream_op::LINE, current_line());
      stream_command_text(rule.label_op, label_text);
      return SUCCEEDED;
    case NUMBER_STACK:
      stream_command(rule.stack_op, last_stack_id);
      return SUCCEEDED;
    default: {  // a string, packed first character most significant, left-aligned
      const int32_t length = string_size;
      // An empty string is refused for every type; a wider column also takes a string shorter than
      // itself.
      if (type == 'b' ? length != 1 : length < 1 || length > rule.max_characters) {
        report_error(error_type::INPUT_ERROR, rule.string_message, shown, length);
        return FAILED;
      }
      uint32_t packed = 0;
      // Missing characters become zero bytes at the low end: "AB" in an 'l' column goes 0x41,
      // 0x4142, 0x414200.
      for (int32_t i = 0; i < rule.max_characters; i++)
        packed = (packed << 8) | (i < length ? static_cast<uint8_t>(label_text[i]) : 0U);
      stream_command(rule.value_op, static_cast<int32_t>(packed));
      return SUCCEEDED;
    }
  }
}

}  // namespace

int directive_table_columns(int) {
  // A new .TABLE replaces the earlier columns instead of adding to them.
  table_column_count = 0;
  for (;;) {
    int result = input_number();
    if (result == NUMBER_END_OF_LINE)
      break;
    if (result == FAILED)
      return FAILED;
    if (result != NUMBER_LABEL) {
      report_error(error_type::DIRECTIVE_ERROR, "Unknown symbol.\n");
      return FAILED;
    }
    const column_word *found = nullptr;
    for (const column_word &row : column_words)
      if (compare_ignoring_case(label_text, row.word) == 0)
        found = &row;
    if (found == nullptr) {
      report_error(error_type::DIRECTIVE_ERROR, "Unknown symbol \"%s\".\n", label_text);
      return FAILED;
    }
    int32_t count = 1;
    if (found->counted) {
      char word[MAX_NAME_LENGTH + 1];
      // Copied for the error message, since the next input_number call may overwrite label_text.
      // found stays valid because it points into the constant table.
      std::memcpy(word, label_text, std::strlen(label_text) + 1);
      if (input_number() != SUCCEEDED) {
        report_error(error_type::INPUT_ERROR, "%s needs size.\n", word);
        return FAILED;
      }
      count = number_value;
    }
    if (add_columns(found->type, count) == FAILED)
      return FAILED;
  }
  // Also reached by "ds 0", which is accepted but adds no column.
  if (table_column_count == 0) {
    report_error(error_type::INPUT_ERROR, ".TABLE needs data.\n");
    return FAILED;
  }
  count_line_break();
  // A row left unfinished under the previous table is dropped here.
  table_current_column = 0;
  table_defined = 1;
  return SUCCEEDED;
}

int directive_table_data(int) {
  char shown[MAX_NAME_LENGTH + 1];
  // The messages supply their own dot, so a leading one is skipped. The name is copied before
  // operands are read, and it also tells .ROW from .DATA, as both run this code.
  const char *from = token_buffer[0] == '.' ? token_buffer + 1 : token_buffer;
  size_t length = strnlen(from, MAX_NAME_LENGTH);
  std::memcpy(shown, from, length);
  shown[length] = 0;
  const bool row = compare_ignoring_case(shown, "ROW") == 0;

  if (!table_defined) {
    report_error(error_type::DIRECTIVE_ERROR, ".TABLE needs to be defined before .%s can be used.\n", shown);
    return FAILED;
  }
  // A .ROW must start at column 0, so it cannot finish a row that .DATA began.
  if (row && table_current_column != 0) {
    report_error(error_type::DIRECTIVE_ERROR,
                 ".ROW cannot be used here. .DATA needs to be used again to give the remaining of the row.\n");
    return FAILED;
  }
  int32_t items = 0;
  int32_t rows = 0;
  for (;;) {
    int result = input_number();
    if (result == FAILED)
      return FAILED;
    if (result == NUMBER_END_OF_LINE)
      break;
    if (write_table_item(shown, result) == FAILED)
      return FAILED;
    items++;
    // With 3 columns and a start at column 0, 7 items give rows = 2 and leave the position at 1,
    // where the next .DATA goes on.
    if (++table_current_column >= table_column_count) {
      table_current_column = 0;
      rows++;
    }
  }
  if (items == 0) {
    report_error(error_type::INPUT_ERROR, ".%s needs data.\n", shown);
    return FAILED;
  }
  // Both tests are needed: with 3 columns, 2 items give no full row, 4 give one row but end at
  // column 1, and 6 end at column 0 with two rows. The items are already in the stream when this
  // fails.
  if (row && (rows != 1 || table_current_column != 0)) {
    report_error(error_type::INPUT_ERROR, ".ROW needs exactly one row of data, no more, no less.\n");
    return FAILED;
  }
  count_line_break();
  return SUCCEEDED;
}
