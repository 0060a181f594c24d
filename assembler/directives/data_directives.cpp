// The data directives: byte, word, long and double-word lists, fills,
// hexadecimal strings, strings through the character table, and generated
// data. Each writes data commands to the stream; phases 3 and 4 place them.
#include <cmath>
#include <cstring>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "source.h"

// Turns the operands of the data directives into stream commands. Immediate numbers are
// range-checked here, while labels and calculation stacks go out unresolved. Lists and fills each
// share one body, steered by a width_kind record that picks the command for each sort of operand;
// hexadecimal, mapped and generated data have helpers of their own. A handler must take what it
// needs from the directive's name before it reads an operand, because reading reuses token_buffer.
// Nothing here takes back commands already written when a later operand fails.
uint8_t ascii_table[256];         // source byte -> output byte; .ASCIITABLE fills it
int32_t ascii_table_defined = 0;  // set by .ASCIITABLE

namespace {

// Messages quote the directive as the user wrote it, without the dot.
struct written_name {
  char text[MAX_NAME_LENGTH + 1];
  // Build this before the first operand is read, while token_buffer still holds the directive.
  // Names longer than MAX_NAME_LENGTH are cut, which leaves room for the closing zero.
  written_name() {
    const char *from = token_buffer[0] == '.' ? token_buffer + 1 : token_buffer;
    size_t length = strnlen(from, MAX_NAME_LENGTH);
    std::memcpy(text, from, length);
    text[length] = 0;
  }
};

// The data commands of one item width.
struct width_kind {
  int bits;            // 8, 16, 24 or 32 (no range check)
  stream_op value_op;  // BYTE, WORD, VALUE_24, VALUE_32
  // Read by the lists only. Fills get their label command as an argument, and for bytes the two
  // differ: REF_8_SECOND in a list, REF_8 in a fill.
  stream_op label_op;  // REF_8_SECOND, REF_16, REF_24, REF_32
  stream_op stack_op;  // CALC_8, CALC_16, CALC_24, CALC_32
};
constexpr width_kind BYTE_KIND = {8, stream_op::BYTE, stream_op::REF_8_SECOND, stream_op::CALC_8};
constexpr width_kind WORD_KIND = {16, stream_op::WORD, stream_op::REF_16, stream_op::CALC_16};
constexpr width_kind LONG_KIND = {24, stream_op::VALUE_24, stream_op::REF_24, stream_op::CALC_24};
constexpr width_kind DOUBLE_KIND = {32, stream_op::VALUE_32, stream_op::REF_32, stream_op::CALC_32};

// The directive's name letters as written (after the dot), for the aliases
// that share a handler.
char name_letter(int index) {
  // The added 1 steps over the dot, so in .DWSIN index 0 is D and index 1 is W.
  char c = token_buffer[index + 1];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Takes the signed and the unsigned range together: for 8 bits both -1 and 255 pass, and they
// share the low byte $FF. Widths other than 8, 16 and 24 accept every int32_t.
bool data_value_fits(int32_t value, int bits) {
  switch (bits) {
    case 8:
      return value >= -128 && value <= 255;
    case 16:
      return value >= -32768 && value <= 65535;
    case 24:
      return value >= -8388608 && value <= 16777215;
    default:
      return true;
  }
}

int check_data_width(const char *shown, int32_t value, int bits) {
  if (data_value_fits(value, bits))
    return SUCCEEDED;
  report_error(error_type::DIRECTIVE_ERROR, ".%s expects %d-bit data, %d is out of range!\n", shown, bits, value);
  return FAILED;
}

namespace {

// Writes as it reads, one operand at a time, so an error in the third operand comes after the
// first two are in the stream. The count in written serves only to refuse a list without data.
int data_list(const width_kind &kind) {
  written_name name;
  int written = 0;
  for (;;) {
    int result = input_number();
    switch (result) {
      case SUCCEEDED:
        if (check_data_width(name.text, number_value, kind.bits) == FAILED)
          return FAILED;
        stream_command(kind.value_op, number_value);
        break;
      case NUMBER_LABEL:
        stream_command_text(kind.label_op, label_text);
        break;
      case NUMBER_STACK:
        stream_command(kind.stack_op, last_stack_id);
        break;
      case NUMBER_STRING:
        if (kind.bits == 8) {
          // The characters bypass the character table and go out as signed bytes, so $E4 becomes
          // -28. The string counts as one operand, even when it is empty.
          for (int32_t i = 0; i < string_size; i++)
            stream_command(stream_op::BYTE, static_cast<int8_t>(label_text[i]));
          break;
        }
        // A string ends a word, long or double-word list; the rest of the line stays.
        if (written == 0) {
          report_error(error_type::INPUT_ERROR, ".%s needs data.\n", name.text);
          return FAILED;
        }
        return SUCCEEDED;
      case NUMBER_END_OF_LINE:
        if (written == 0) {
          report_error(error_type::INPUT_ERROR, ".%s needs data.\n", name.text);
          return FAILED;
        }
        count_line_break();
        return SUCCEEDED;
      default:
        return FAILED;
    }
    written++;
  }
}

// .DS/.DSB quote the directive as written; the others name themselves.
int data_fill(const width_kind &kind, stream_op fill_op, stream_op label_op, const char *fixed_name) {
  written_name written;
  const char *shown = fixed_name != nullptr ? fixed_name : written.text;
  if (input_number() != SUCCEEDED) {
    report_error(error_type::INPUT_ERROR, ".%s needs size.\n", shown);
    return FAILED;
  }
  // Copied because reading the fill value overwrites number_value.
  int32_t size = number_value;
  if (size < 1 || size > 65535) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s expects a 16-bit positive integer as size, %d is out of range!\n",
                 shown, size);
    return FAILED;
  }
  switch (input_number()) {
    case SUCCEEDED:
      if (check_data_width(shown, number_value, kind.bits) == FAILED)
        return FAILED;
      // A numeric fill is a single command holding size and value, so its length in the stream
      // does not grow with size, unlike the label and stack cases below.
      stream_command2(fill_op, size, number_value);
      return SUCCEEDED;
    case NUMBER_LABEL:
      // A label is repeated as separate references: size 3 writes three commands with the same
      // text.
      for (int32_t i = 0; i < size; i++)
        stream_command_text(label_op, label_text);
      return SUCCEEDED;
    case NUMBER_STACK: {
      // Every placed copy needs an id of its own; the copies refer to the first.
      const int32_t first = last_stack_id;
      // The first placement uses the stack as read. With size 3 the loop then makes two copies,
      // and first has to be kept apart because last_stack_id moves on to each new copy.
      stream_command(kind.stack_op, first);
      for (int32_t i = 1; i < size; i++) {
        if (stack_create_stack_stack(first) == FAILED)
          return FAILED;
        stream_command(kind.stack_op, last_stack_id);
      }
      return SUCCEEDED;
    }
    case FAILED:
      return FAILED;
    default:
      report_error(error_type::INPUT_ERROR, ".%s needs data.\n", shown);
      return FAILED;
  }
}

// The result -1 is the only negative one; write_hex_string depends on it to find a character that
// is no digit.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Joins digits in pairs, high digit first: "1F" gives 1 * 16 + 15 = 31. An odd length is refused
// before anything is written, but a bad digit further on leaves the bytes of the earlier pairs in
// the stream. An empty string succeeds and writes nothing.
int write_hex_string(const char *text, int32_t length) {
  if (length % 2 != 0) {
    report_error(error_type::INPUT_ERROR, "The string length for .HEX must be a multiple of 2.\n");
    return FAILED;
  }
  for (int32_t i = 0; i < length; i += 2) {
    int high = hex_digit_value(text[i]);
    int low = hex_digit_value(text[i + 1]);
    if (high < 0 || low < 0) {
      report_error(error_type::DIRECTIVE_ERROR, "'%c' does not belong to a hexadecimal value!\n",
                   high < 0 ? text[i] : text[i + 1]);
      return FAILED;
    }
    stream_command(stream_op::BYTE, high * 16 + low);
  }
  return SUCCEEDED;
}

// Without block, the first end of line finishes the directive and at least one string must have
// come before it. With block, line breaks are counted and passed over until .ENDHEX, and a block
// without strings succeeds.
int read_hex_operands(bool block) {
  int strings = 0;
  for (;;) {
    int result = input_number();
    if (result == NUMBER_END_OF_LINE) {
      if (!block) {
        if (strings == 0) {
          report_error(error_type::INPUT_ERROR, ".HEX needs data.\n");
          return FAILED;
        }
        count_line_break();
        return SUCCEEDED;
      }
      // The loader ends every text with its end marker, so this only
      // guards against reading past the end for ever.
      if (source_cursor >= source_size) {
        report_error(error_type::INPUT_ERROR, ".HEX BLOCK needs .ENDHEX.\n");
        return FAILED;
      }
      count_line_break();
      continue;
    }
    if (result == FAILED)
      return FAILED;
    if (result != NUMBER_STRING && result != NUMBER_LABEL) {
      report_error(error_type::INPUT_ERROR, ".HEX needs data in string format.\n");
      return FAILED;
    }
    int32_t length = result == NUMBER_STRING ? string_size : static_cast<int32_t>(std::strlen(label_text));
    // Only an unquoted word closes the block. A quoted ".ENDHEX" is taken as data and refused for
    // its odd length of 7. This test has to come before the conversion for the same reason.
    if (block && result == NUMBER_LABEL && compare_ignoring_case(label_text, ".ENDHEX") == 0)
      return SUCCEEDED;
    if (write_hex_string(label_text, length) == FAILED)
      return FAILED;
    strings++;
  }
}

// Fills in the identity mapping but leaves ascii_table_defined at 0, so each later call warns and
// refills until .ASCIITABLE sets the flag.
void ensure_character_table() {
  if (ascii_table_defined)
    return;
  report_error(error_type::WARNING, "No .ASCIITABLE defined. Using the default n->n -mapping.\n");
  for (int i = 0; i < 256; i++)
    ascii_table[i] = static_cast<uint8_t>(i);
}

// Callers ignore the result, which makes words such as COUNT, MIN or ANGLE optional in front of
// their values.
bool keyword_follows(const char *word) {
  if (!compare_next_symbol(word))
    return false;
  skip_next_token();
  return true;
}

// Generated data that cannot fit in the whole ROM is refused before it is
// made. Before the ROM is defined (and for libraries) the bound is the
// largest ROM there can be: its size is a 32-bit count of bytes.
int generated_data_fits(const char *shown, const char *what, int64_t count, bool word) {
  // Needs 64 bits: 2147483647 additional angles make 2147483648 values, or 4294967296 bytes as
  // words.
  const int64_t bytes = count * (word ? 2 : 1);
  if (options.output_kind == OUTPUT_KIND_OBJECT && rom_banks_defined) {
    if (bytes <= rom_size)
      return SUCCEEDED;
    report_error(error_type::DIRECTIVE_ERROR, ".%s: %lld %s take %lld bytes, more than the whole ROM (%d bytes).\n",
                 shown, static_cast<long long>(count), what, static_cast<long long>(bytes), rom_size);
    return FAILED;
  }
  if (bytes <= INT32_MAX)
    return SUCCEEDED;
  report_error(error_type::DIRECTIVE_ERROR, ".%s: %lld %s take %lld bytes, more than any ROM can hold (%d bytes).\n",
               shown, static_cast<long long>(count), what, static_cast<long long>(bytes), INT32_MAX);
  return FAILED;
}

// The generated value in the range of the directive's width.
int write_generated(const char *shown, bool word, double value) {
  // The range is tested on the double, so a value beyond int32_t, or one that is not a number, is
  // refused whatever the conversion yields; the integer then only appears in the message.
  bool fits = word ? value >= -32768.0 && value <= 65535.0 : value >= -128.0 && value <= 255.0;
  int32_t integer = double_to_int32(value);
  if (!fits) {
    report_error(error_type::NONE,
                 word ? ".%s: Expected a 16-bit value, computed %d.\n" : ".%s: Expected a 8-bit value, computed %d.\n",
                 shown, integer);
    return FAILED;
  }
  if (word) {
    stream_command(stream_op::WORD, integer);
  } else {
    stream_command(stream_op::BYTE, integer);
  }
  return SUCCEEDED;
}

// A number of the sine and cosine directives: integers and fractions.
bool read_real(double *value) {
  // Integers are widened so that callers handle doubles alone. Any other result, the end of the
  // line included, counts as a missing number.
  int result = input_number();
  if (result != SUCCEEDED && result != NUMBER_FLOAT)
    return false;
  *value = result == NUMBER_FLOAT ? number_double : static_cast<double>(number_value);
  return true;
}

// The order of operands is fixed, and each has its own message. On failure the remaining outputs
// keep their old contents, so the caller must check the result before using them.
int read_sine_operands(const char *shown, double *start, int32_t *extra, double *step, double *multiplier,
                       double *addend) {
  keyword_follows("ANGLE");
  if (!read_real(start)) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs a value for starting angle.\n", shown);
    return FAILED;
  }
  int result = input_number();
  // With fractions wanted, a whole number may arrive as a float: 4.0 is accepted as a count and
  // 4.5 is not. The bound of 2^31 is tested before number_value is used as the count.
  bool whole = result == SUCCEEDED || (result == NUMBER_FLOAT && std::trunc(number_double) == number_double &&
                                       std::fabs(number_double) < 2147483648.0);
  if (!whole || number_value < 0) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs an non-negative integer value for additional angles.\n",
                 shown);
    return FAILED;
  }
  *extra = number_value;
  if (!read_real(step)) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs a value for angle step.\n", shown);
    return FAILED;
  }
  if (!read_real(multiplier)) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs a value to multiply the result with.\n", shown);
    return FAILED;
  }
  if (!read_real(addend)) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs a value to add to the result.\n", shown);
    return FAILED;
  }
  return SUCCEEDED;
}

}  // namespace

int directive_db(int) { return data_list(BYTE_KIND); }
int directive_dw(int) { return data_list(WORD_KIND); }
int directive_dl(int) { return data_list(LONG_KIND); }
int directive_dd(int) { return data_list(DOUBLE_KIND); }

int directive_dsb(int) { return data_fill(BYTE_KIND, stream_op::FILL_8, stream_op::REF_8, nullptr); }
int directive_dsw(int) { return data_fill(WORD_KIND, stream_op::FILL_16, stream_op::REF_16, "DSW"); }
int directive_dsl(int) { return data_fill(LONG_KIND, stream_op::FILL_24, stream_op::REF_24, "DSL"); }
int directive_dsd(int) { return data_fill(DOUBLE_KIND, stream_op::FILL_32, stream_op::REF_32, "DSD"); }

int directive_hex(int) {
  bool block = false;
  if (compare_next_symbol("BLOCK")) {
    skip_next_token();
    block = true;
  }
  // Set after the BLOCK test and held until the handler returns, so that bare digits come back as
  // text; a plain number would be refused by read_hex_operands.
  mode_switch digits(&input_number_return_digits_as_string, 1);
  return read_hex_operands(block);
}

int directive_asc(int) {
  written_name name;
  // Decided before any operand replaces the name in token_buffer. Under ASCSTR integers skip the
  // table and may be negative; otherwise they index it and must lie in 0 to 255.
  const bool unmapped_integers = compare_ignoring_case(token_buffer + 1, "ASCSTR") == 0;
  ensure_character_table();
  for (;;) {
    switch (input_number()) {
      case NUMBER_STRING:
        // The unsigned cast keeps the index in 0 to 255; where char is signed, a byte $E4 would
        // otherwise index -28.
        for (int32_t i = 0; i < string_size; i++)
          stream_command(stream_op::BYTE, ascii_table[static_cast<uint8_t>(label_text[i])]);
        break;
      case SUCCEEDED:
        if (unmapped_integers) {
          if (number_value < -128 || number_value > 255) {
            report_error(error_type::INPUT_ERROR, "Expected a byte value between -128 and 255, got %d.\n",
                         number_value);
            return FAILED;
          }
          stream_command(stream_op::BYTE, number_value);
        } else {
          if (number_value < 0 || number_value > 255) {
            report_error(error_type::INPUT_ERROR, ".%s needs string / byte (0-255) data.\n", name.text);
            return FAILED;
          }
          stream_command(stream_op::BYTE, ascii_table[number_value]);
        }
        break;
      // A line without operands is accepted here, unlike in data_list.
      case NUMBER_END_OF_LINE:
        count_line_break();
        return SUCCEEDED;
      case FAILED:
        return FAILED;
      default:
        report_error(error_type::INPUT_ERROR, ".%s needs string / byte (0-255) data.\n", name.text);
        return FAILED;
    }
  }
}

// The count, the order of min and max and the total size are all checked before the first number
// is made, so a refusal for any of them writes no data.
int directive_dbrnd(int) {
  written_name name;
  const bool word = name_letter(1) == 'W';
  keyword_follows("COUNT");
  if (input_number() != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs the number of random numbers.\n", name.text);
    return FAILED;
  }
  const int32_t count = number_value;
  if (count <= 0) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs that the number of random numbers is > 0.\n", name.text);
    return FAILED;
  }
  keyword_follows("MIN");
  if (input_number() != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs the min value.\n", name.text);
    return FAILED;
  }
  const int32_t min = number_value;
  keyword_follows("MAX");
  if (input_number() != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs the max value.\n", name.text);
    return FAILED;
  }
  const int32_t max = number_value;
  if (min >= max) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs that min < max.\n", name.text);
    return FAILED;
  }
  if (generated_data_fits(name.text, "random numbers", count, word) == FAILED)
    return FAILED;
  // The width is checked on each generated number rather than on min and max, so a failure can
  // come after earlier numbers are in the stream.
  for (int32_t i = 0; i < count; i++)
    if (write_generated(name.text, word, random_in_range(min, max)) == FAILED)
      return FAILED;
  return SUCCEEDED;
}

int directive_dbsin(int) {
  written_name name;
  const bool word = name_letter(1) == 'W';
  // Skips the dot and two letters: .DBSIN leaves SIN, and any other remainder selects the cosine.
  const bool sine = compare_ignoring_case(token_buffer + 3, "SIN") == 0;
  double angle = 0, step = 0, multiplier = 0, addend = 0;
  int32_t extra = 0;
  int result;
  {
    // The inner scope ends the fraction mode before the result is examined, so the failure path
    // leaves it as well.
    mode_switch fractions(&float_results_wanted, 1);
    result = read_sine_operands(name.text, &angle, &extra, &step, &multiplier, &addend);
  }
  if (result == FAILED)
    return FAILED;
  // The start angle is a value too, hence the added 1; widening first keeps the sum from
  // overflowing.
  if (generated_data_fits(name.text, "values", static_cast<int64_t>(extra) + 1, word) == FAILED)
    return FAILED;
  constexpr double PI = 3.141592653589793;
  // Runs extra + 1 times, so 0 additional angles still give one value.
  for (int64_t i = 0; i <= extra; i++) {
    // Huge angles are reduced at once so that the subtraction loop stays short.
    if (angle >= 360.0 * 1048576.0)
      angle = std::fmod(angle, 360.0);
    // Brings 730 down to 10. Negative angles are not reduced and go to the sine or cosine as they
    // are.
    while (angle >= 360.0)
      angle -= 360.0;
    double radians = angle * PI / 180.0;
    // Truncation comes after scaling and adding and goes toward zero: 63.7 becomes 63 and -63.7
    // becomes -63.
    double value = std::trunc((sine ? std::sin(radians) : std::cos(radians)) * multiplier + addend);
    if (write_generated(name.text, word, value) == FAILED)
      return FAILED;
    // The step adds to the reduced angle: 350 with step 20 gives 370, which the next round turns
    // into 10.
    angle += step;
  }
  return SUCCEEDED;
}
