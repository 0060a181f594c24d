// input_number: the operand reader behind every directive argument and every
// instruction operand, with its result variables and input switches.
#include <cmath>
#include <cstring>

#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "lexer_text.h"
#include "phase1.h"
#include "source.h"

// The readers below share these results, and the return code says which hold. SUCCEEDED and
// NUMBER_FLOAT go with number_value and number_double, NUMBER_STRING with label_text and
// string_size, NUMBER_LABEL with label_text alone. Values from an earlier call stay in the others,
// so read them only after checking the code.
int32_t number_value = 0;              // result of input_number: the number (truncated)
double number_double = 0;              // result of input_number: the number
// One buffer serves labels and strings alike, and later operands overwrite it; a caller that needs
// the text beyond the next input_number call has to copy it first. The extra byte is for the
// terminating NUL.
char label_text[MAX_NAME_LENGTH + 1];  // result of input_number: label or string
// Kept apart from the terminator because a string may hold NUL bytes, where strlen would stop
// early.
int32_t string_size = 0;               // result of input_number: length of a string in label_text
int32_t size_hint = 0;                 // reset by every input_number call
// 1 marks a hint from a written suffix or from the default label hint, 2 one deduced from the size
// of a number.
int32_t size_hint_origin = 0;          // reset by every input_number call
int32_t operand_is_immediate = 0;      // reset by every input_number call

int32_t input_number_expects_calculations = 1;     // callers clear it around one call
int32_t input_number_process_escapes = 1;          // callers clear it around one call
int32_t input_allow_immediate = 0;                 // set while macro arguments are collected
int32_t input_allow_ampersand = 0;                 // set while macro arguments are collected
int32_t input_number_stop_at_sign = 0;             // set by .FSEEK around its pointer name
int32_t input_number_return_digits_as_string = 0;  // set by .HEX
int32_t float_results_wanted = 0;                  // set by callers that take fractions

static constexpr char TOO_LONG_STRING[] =
    "The string is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH in shared.h and recompile "
    "ZEB.\n";

static void set_number(double value) {
  // The lower bound is exclusive and one below the smallest int32_t because truncation goes
  // towards zero: -2147483648.5 still becomes -2147483648. NaN fails both comparisons and so goes
  // to double_to_int32.
  number_double = value;
  // Within these bounds the conversion truncates just as double_to_int32 does.
  number_value = value > -2147483649.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : double_to_int32(value);
}

static void deduce_size_hint() {
  // A hint that is already set wins, so a reader must call read_size_suffix before this function;
  // in the other order the deduced hint would be set first and then replaced, origin included.
  if (size_hint != 0)
    return;
  int32_t v = number_value;
  // The hint is the number of bytes a non-negative value needs: 255 gives 1, 256 gives 2, 65536
  // gives 3 and 16777216 gives 4.
  size_hint = v >= 16777216 ? 4 : v >= 65536 ? 3 : v >= 256 ? 2 : 1;
  size_hint_origin = 2;
}

static int size_hint_of_letter(char c) {
  switch (c) {
    case 'b':
    case 'B':
      return 1;
    case 'w':
    case 'W':
      return 2;
    case 'l':
    case 'L':
      return 3;
    case 'd':
    case 'D':
      return 4;
    default:
      return 0;
  }
}

// Takes a suffix such as ".w" at the cursor, sets the hint with origin 1 and steps over both
// characters. Without a known letter after the dot it returns 0 and leaves cursor and hint as they
// were, so the caller decides what the dot means.
int read_size_suffix() {
  if (text_at(source_cursor) != '.')
    return 0;
  int hint = size_hint_of_letter(text_at(source_cursor + 1));
  if (hint == 0)
    return 0;
  size_hint = hint;
  size_hint_origin = 1;
  source_cursor += 2;
  return 1;
}

// Longer texts are cut to MAX_NAME_LENGTH, the last index at which the terminator still fits. An
// empty text skips the memcpy, so its pointer is not read.
static void copy_to_label_text(const char *text, int32_t length) {
  if (length > MAX_NAME_LENGTH)
    length = MAX_NAME_LENGTH;
  if (length > 0)
    memcpy(label_text, text, length);
  label_text[length] = '\0';
}

// Turns a definition into the result variables and return code that the same operand written out
// would give. Both read_name and the "?N" form end here, so a new kind of definition needs its
// case in this switch.
int definition_to_result(const definition *def) {
  switch (def->kind) {
    case DEFINITION_KIND_VALUE:
      set_number(def->value);
      deduce_size_hint();
      return SUCCEEDED;
    case DEFINITION_KIND_STRING:
      // Definitions may hold longer texts than an operand can carry.
      if (def->text_length > MAX_NAME_LENGTH) {
        report_error(error_type::INPUT_NUMBER, TOO_LONG_STRING, MAX_NAME_LENGTH);
        return FAILED;
      }
      copy_to_label_text(def->text, def->text_length);
      // The length is stored beside the text since label_text alone can't show where a string with
      // inner NUL bytes ends.
      string_size = def->text_length;
      return NUMBER_STRING;
    case DEFINITION_KIND_STACK:
      if (stack_create_stack_stack(double_to_int32(def->value)) == FAILED)
        return FAILED;
      return NUMBER_STACK;
    case DEFINITION_KIND_LABEL:
      copy_to_label_text(def->text, def->text_length);
      return NUMBER_LABEL;
    default:
      report_error(error_type::ERROR, "Definition \"%s\" has an unknown kind %d. Please submit a bug report!\n",
                   def->name, def->kind);
      return FAILED;
  }
}

// Counts the bytes that don't have the form 10xxxxxx, which in UTF-8 only continue a character.
// The two bytes C3 A9 thus count as one character: C3 is counted, A9 is not.
static int32_t utf8_character_count(const char *text, int32_t length) {
  int32_t count = 0;
  for (int32_t i = 0; i < length; i++)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      count++;
  return count;
}

// 1 when the program text at index starts with word, ignoring case.
static bool text_starts_with(int32_t index, const char *word) {
  // Only the letters of word are compared, so ".length" also matches where ".length_utf8" stands.
  // Callers therefore test for the longer word first.
  for (int32_t k = 0; word[k] != '\0'; k++)
    if (to_upper_ascii(text_at(index + k)) != to_upper_ascii(word[k]))
      return false;
  return true;
}

// Characters that decide nothing in operand_is_expression, inside braces
// or out: a run of them is passed over in one tight loop.
struct expression_plain_table {
  bool plain[256];
  constexpr expression_plain_table() : plain() {
    for (int c = 0; c < 256; c++)
      plain[c] = true;
    // Each character that the loop in operand_is_expression reacts to has to be listed here. One
    // that is missing would be passed over by the tight loop and never reach the switch.
    for (char c : {'\n', '\0', '{', '}', ',', '"', ' ', '\t', '!', '#', '&', '(',
                   '*',  '+',  '-', '/', '<', '>', '^', '|',  '~', '=', ':'})
      plain[static_cast<unsigned char>(c)] = false;
  }
};
static constexpr expression_plain_table expression_plain;

// Expression check: does an operator stand ahead of the next comma?
static bool operand_is_expression(int32_t index) {
  // Counts open braces. While it is above zero, operators, commas and quotes are ignored, so
  // "{a+b}" alone is no expression, but "{a}+1" is one because of the plus after the brace.
  int depth = 0;
  bool blank_seen = false;
  for (;; index++) {
    // The tight loop indexes source_text directly, without text_at, and so needs an index that is
    // neither negative nor past source_size.
    if (index >= 0) {
      const char *const text = source_text;
      const int32_t size = source_size;
      while (index < size && expression_plain.plain[static_cast<unsigned char>(text[index])])
        index++;
    }
    char c = text_at(index);
    if (c == '\n' || c == '\0')
      return false;
    if (c == '{') {
      depth++;
      continue;
    }
    // An unmatched closing brace is ignored; letting depth go below zero would upset the count for
    // a brace opened later.
    if (c == '}') {
      if (depth > 0)
        depth--;
      continue;
    }
    if (depth > 0)
      continue;
    switch (c) {
      case ',':
        return false;
      // Operators inside quotes are text: "a+b" is a string, while "a"+1 is an expression. A line
      // end before the closing quote gives false, and the string reader then reports the missing
      // quote.
      case '"':
        for (index++;; index++) {
          char s = text_at(index);
          if (s == '\n' || s == '\0')
            return false;
          if (s == '"')
            break;
          // An escaped quote doesn't end the string and an escaped backslash doesn't escape what
          // follows, so both are stepped over as pairs.
          if (s == '\\' && (text_at(index + 1) == '"' || text_at(index + 1) == '\\'))
            index++;
        }
        break;
      case ' ':
      case '\t':
        blank_seen = true;
        break;
      case '!':
      case '#':
      case '&':
      case '(':
      case '*':
      case '+':
      case '-':
      case '/':
      case '<':
      case '>':
      case '^':
      case '|':
      case '~':
        return true;
      // A single "=" is no operator, so "a = 1" doesn't count as an expression on account of it;
      // "==" does.
      case '=':
        if (text_at(index + 1) == '=')
          return true;
        break;
      // A colon counts as an operator only when no blank came before it in this operand: "a:b" is
      // an expression, "a :b" is not.
      case ':':
        return !blank_seen;
      default:
        break;
    }
  }
}

// Serves the forms "$1F", "0x1F" and "1Fh"; digits_start is the index after any prefix. The cursor
// moves only once all digits are accepted.
static int read_hexadecimal(int32_t digits_start) {
  // Unsigned, so that eight digits fill all 32 bits by shifting; the cast to int32_t afterwards
  // turns FFFFFFFF into -1.
  uint32_t pattern = 0;
  int32_t index = digits_start;
  while (is_hex_digit(text_at(index))) {
    // Nine digits no longer fit: refuse rather than silently split the number.
    if (index - digits_start == 8) {
      report_error(error_type::INPUT_NUMBER, "Too many digits in the hexadecimal value. Max 8 is supported.\n");
      return FAILED;
    }
    pattern = pattern << 4 | static_cast<uint32_t>(hex_digit_value(text_at(index)));
    index++;
  }
  if (text_at(index) == 'h' || text_at(index) == 'H')
    index++;
  // read_size_suffix looks at source_cursor, so the cursor has to stand behind the digits and the
  // optional "h" first. For "$1F.w" it stands on the dot, and the hint becomes 2 instead of the
  // deduced 1.
  source_cursor = index;
  read_size_suffix();
  number_value = static_cast<int32_t>(pattern);
  number_double = number_value;
  deduce_size_hint();
  return SUCCEEDED;
}

static int read_binary(int32_t digits_start) {
  uint32_t pattern = 0;
  int32_t index = digits_start;
  for (; text_at(index) == '0' || text_at(index) == '1'; index++) {
    // The check comes before the shift, so 32 digits pass and the 33rd is refused before it can
    // push the top bit out. With "%101" the pattern goes 1, 2, 5.
    if (index - digits_start == 32) {
      report_error(error_type::INPUT_NUMBER, "Too many bits in a binary value, max is 32.\n");
      return FAILED;
    }
    pattern = pattern << 1 | static_cast<uint32_t>(text_at(index) - '0');
  }
  source_cursor = index;
  read_size_suffix();
  number_value = static_cast<int32_t>(pattern);
  number_double = number_value;
  return SUCCEEDED;
}

// Sums in a double, since ten digits can exceed int32_t: 4294967295 stays exact in number_double,
// while number_value gets what double_to_int32 makes of it.
static int read_decimal() {
  double value = 0;
  double weight = 1;
  // Counts the digits on both sides of the point together, so the limit of 25 covers the whole
  // number, and the limit of 10 the part before the point.
  int digits = 0;
  bool fraction = false;
  for (;;) {
    char c = text_at(source_cursor);
    if (is_digit(c)) {
      if (!fraction && digits == 10) {
        report_error(error_type::INPUT_NUMBER, "Too many digits in the integer value. Max 10 is supported.\n");
        return FAILED;
      }
      if (fraction && digits == 25) {
        report_error(error_type::INPUT_NUMBER, "Too many digits in the floating point value. Max %d is supported.\n",
                     25);
        return FAILED;
      }
      digits++;
      if (fraction) {
        // Each fraction digit weighs a tenth of the one before: "1.25" goes from 1 to 1 + 2 * 0.1,
        // then adds 5 * 0.01.
        weight /= 10;
        value += (c - '0') * weight;
      } else {
        value = value * 10 + (c - '0');
      }
      source_cursor++;
    } else if (c == '.') {
      // A dot has three readings here. Before a digit it starts the fraction, before a size letter
      // it is a suffix as in "5.w", and otherwise it is stepped over and ends the number.
      if (is_digit(text_at(source_cursor + 1))) {
        if (fraction) {
          report_error(error_type::INPUT_NUMBER, "Syntax error.\n");
          return FAILED;
        }
        fraction = true;
        source_cursor++;
      } else {
        if (!read_size_suffix())
          source_cursor++;
        break;
      }
    } else if (is_letter(c)) {
      report_error(error_type::INPUT_NUMBER, "Syntax error.\n");
      return FAILED;
    } else {
      break;
    }
  }
  set_number(value);
  deduce_size_hint();
  // Without float_results_wanted a fraction is still a success: "2.5" returns SUCCEEDED with
  // number_value 2 and number_double 2.5. Callers that want the fraction can set the flag or read
  // number_double.
  return fraction && float_results_wanted ? NUMBER_FLOAT : SUCCEEDED;
}

// .HEX takes "0123..." as the text it is.
static int read_digit_run_as_string() {
  int32_t length = 0;
  // Takes letters as well as digits, so the run may begin with digits and go on as "12AB". Leading
  // zeros survive, which they would not if the run were read as a number.
  for (char c = text_at(source_cursor); is_letter(c) || is_digit(c); c = text_at(++source_cursor)) {
    if (length >= MAX_NAME_LENGTH - 1) {
      report_error(error_type::INPUT_NUMBER, TOO_LONG_STRING, MAX_NAME_LENGTH);
      return FAILED;
    }
    label_text[length++] = c;
  }
  label_text[length] = '\0';
  string_size = length;
  return NUMBER_STRING;
}

// Returns -1 for a character that is no escape, because 0 is the proper result for "\0"; callers
// must test for >= 0 and not for non-zero.
static int escaped_character(char c) {
  switch (c) {
    case '0':
      return 0;
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return -1;
  }
}

static int read_character_constant() {
  char c = text_at(source_cursor + 1);
  // The three-character form is tried first, so a lone backslash between two apostrophes is the
  // backslash itself. Only when no apostrophe follows directly is an escape such as '\n'
  // considered.
  if (c != '\n' && c != '\0' && text_at(source_cursor + 2) == '\'') {
    // Goes through int8_t so that the result has the same sign on platforms with signed and with
    // unsigned char: byte E9 gives -23.
    number_value = static_cast<int8_t>(c);
    source_cursor += 3;
  } else if (c == '\\' && escaped_character(text_at(source_cursor + 2)) >= 0 && text_at(source_cursor + 3) == '\'') {
    number_value = escaped_character(text_at(source_cursor + 2));
    source_cursor += 4;
  } else {
    report_error(error_type::INPUT_NUMBER, "Malformed '?' detected!\n");
    return FAILED;
  }
  number_double = number_value;
  return SUCCEEDED;
}

// ".length" of a quoted string: a string definition of that name gives its
// length, another definition 0, otherwise the text's own length.
static int32_t quoted_string_length(const char *text, int32_t length) {
  // The lookup gets no length, so text has to be NUL-terminated. A name that is no string
  // definition is reported, yet the callers go on with the length 0 as a successful number.
  const definition *def = find_definition(text);
  if (def == nullptr)
    return length;
  if (def->kind == DEFINITION_KIND_STRING)
    return def->text_length;
  report_error(error_type::INPUT_NUMBER,
               "Definition \"%s\" is not a string definition. .length%s returns 0 for that...\n", text, "");
  return 0;
}

// A quoted string, possibly continued on the next lines; in_braces for the
// {"..."} form, whose text is substituted.
static int read_quoted_string(bool in_braces) {
  // Runs across all continued parts, so the buffer limit applies to the joined string and not to
  // each line's part.
  int32_t length = 0;
  bool warned = false;
  for (;;) {
    source_cursor++;  // the opening quote
    for (;;) {
      {
        // A run of characters that are neither a backslash, a quote nor the
        // line's end is copied in one tight loop while the buffer has room.
        const char *const text = source_text;
        int32_t at = source_cursor;
        // Leaves the last usable place to the terminator. With a full buffer the room is 0, the
        // tight loop copies nothing, and the step below drops the characters one by one.
        const int32_t room = length < MAX_NAME_LENGTH - 1 ? MAX_NAME_LENGTH - 1 - length : 0;
        const int32_t last = at < 0 ? at : (source_size - at < room ? source_size : at + room);
        char *to = label_text + length;
        while (at < last && text[at] != '"' && text[at] != '\\' && text[at] != '\n' && text[at] != '\0')
          *to++ = text[at++];
        length = static_cast<int32_t>(to - label_text);
        source_cursor = at;
      }
      char c = text_at(source_cursor);
      if (c == '\n' || c == '\0') {
        report_error(error_type::INPUT_NUMBER, "String wasn't terminated properly.\n");
        return FAILED;
      }
      if (c == '"') {
        source_cursor++;
        break;
      }
      char next = text_at(source_cursor + 1);
      // An escaped backslash is stored as both its characters, so that the escape pass below still
      // sees a pair and doesn't join the second one to the next letter. An escaped quote is stored
      // as the bare quote. Other backslashes are copied alone, and their letter follows in the
      // next round.
      char piece[2] = {c, 0};
      int32_t pieces = 1;
      if (c == '\\' && next == '\\') {
        piece[1] = '\\';
        pieces = 2;
      } else if (c == '\\' && next == '"') {
        piece[0] = '"';
      }
      source_cursor += c == '\\' && (next == '\\' || next == '"') ? 2 : 1;
      for (int32_t i = 0; i < pieces; i++) {
        // A full buffer drops characters but keeps reading, so the cursor still reaches the
        // closing quote and the rest of the line stays in step. The warning is given once per
        // string.
        if (length >= MAX_NAME_LENGTH - 1) {
          if (!warned)
            report_error(error_type::WARNING, "String parsing was interrupted due to buffer getting full.\n");
          warned = true;
          continue;
        }
        label_text[length++] = piece[i];
      }
    }
    // A backslash at the line's end continues the string with the next
    // quoted part.
    int32_t index = source_cursor;
    // Looks ahead on a local index: if no quoted part follows the continuation, the cursor stays
    // right behind the closing quote and the next reader sees the backslash.
    if (text_at(index) == ' ')
      index++;
    if (!is_line_continuation(index))
      break;
    int32_t next_part = index + 2;
    while (is_blank(text_at(next_part)))
      next_part++;
    if (text_at(next_part) != '"')
      break;
    source_cursor = next_part;
    // The line end was stepped over here and not by input_number's own loop, so it has to be
    // counted here to keep line numbers right.
    count_line_break();
  }
  label_text[length] = '\0';

  if (!in_braces) {
    bool utf8 = text_starts_with(source_cursor, ".length_utf8");
    if (utf8 || text_starts_with(source_cursor, ".length")) {
      // 12 and 7 are the lengths of ".length_utf8" and ".length". The text is measured here ahead
      // of the macro argument expansion below, so "\1" inside the quotes isn't replaced before
      // counting.
      source_cursor += utf8 ? 12 : 7;
      if (input_number_process_escapes && process_escapes(label_text, &length) == FAILED)
        return FAILED;
      number_value = utf8 ? utf8_character_count(label_text, length) : quoted_string_length(label_text, length);
      number_double = number_value;
      return SUCCEEDED;
    }
  }

  // Expansion hands back no length, so strlen measures the text anew. This has to come before the
  // steps that update length through a pointer, since strlen would cut a text in which they left a
  // NUL byte.
  if (macro_depth > 0) {
    if (expand_macro_arguments_nested(label_text, nullptr, nullptr) == FAILED)
      return FAILED;
    length = static_cast<int32_t>(strlen(label_text));
  }
  if (input_number_process_escapes && process_escapes(label_text, &length) == FAILED)
    return FAILED;
  if (in_braces) {
    if (token_substitution_enabled == 1 && substitute_braces(MAX_NAME_LENGTH + 1, label_text, &length) == FAILED)
      return FAILED;
    while (is_blank(text_at(source_cursor)))
      source_cursor++;
    if (text_at(source_cursor) != '}') {
      report_error(error_type::INPUT_NUMBER, "The string used in substitution isn't followed by a '}'.\n");
      return FAILED;
    }
    source_cursor++;
  }
  // Checked again because expansion and substitution can make the text longer than what was read
  // from the source.
  if (length >= MAX_NAME_LENGTH) {
    report_error(error_type::INPUT_NUMBER, TOO_LONG_STRING, MAX_NAME_LENGTH);
    return FAILED;
  }
  label_text[length] = '\0';
  string_size = length;
  return NUMBER_STRING;
}

// The stored result of a macro argument ("\N").
static int macro_argument_result(const macro_argument_view &argument) {
  operand_is_immediate = argument.is_immediate;
  int result;
  switch (argument.kind) {
    case SUCCEEDED:
      set_number(argument.value);
      result = SUCCEEDED;
      break;
    case NUMBER_FLOAT:
      set_number(argument.value);
      result = float_results_wanted ? NUMBER_FLOAT : SUCCEEDED;
      break;
    case NUMBER_LABEL:
      copy_to_label_text(argument.text, argument.text_length);
      replace_label_placeholder(label_text);
      result = NUMBER_LABEL;
      break;
    case NUMBER_STRING: {
      copy_to_label_text(argument.text, argument.text_length);
      // Cut to the same limit as copy_to_label_text, so that string_size never claims more than
      // was copied.
      string_size = argument.text_length > MAX_NAME_LENGTH ? MAX_NAME_LENGTH : argument.text_length;
      // "\N.length": the string's length, as the written-out "...".length
      // of a line outside directives gives it.
      const bool utf8 = text_starts_with(source_cursor, ".length_utf8");
      if (utf8 || text_starts_with(source_cursor, ".length")) {
        source_cursor += utf8 ? 12 : 7;
        number_value =
            utf8 ? utf8_character_count(label_text, string_size) : quoted_string_length(label_text, string_size);
        number_double = number_value;
        return SUCCEEDED;
      }
      result = NUMBER_STRING;
      break;
    }
    case NUMBER_STACK:
      // For a pending computation the result is its id, passed on in last_stack_id instead of in
      // number_value.
      last_stack_id = double_to_int32(argument.value);
      result = NUMBER_STACK;
      break;
    default:
      report_error(error_type::ERROR, "Macro argument list has been corrupted! Please send a bug report!\n");
      return FAILED;
  }
  // A suffix after the reference, as in "\1.w", applies to the argument's value. It can be read
  // only now, with the cursor already behind the digits.
  if (text_at(source_cursor) == '.')
    read_size_suffix();
  return result;
}

static int check_argument_number(int32_t number, const macro_argument_view &view) {
  // Formatting a null pointer with %s is undefined, so a macro without a name is printed as an
  // empty one.
  const char *name = view.macro_name != nullptr ? view.macro_name : "";
  if (number == 0) {
    report_error(error_type::INPUT_NUMBER,
                 "Referencing argument number %d inside macro \"%s\". Macro arguments are counted from 1.\n", number,
                 name);
    return FAILED;
  }
  if (number > view.argument_count) {
    report_error(error_type::INPUT_NUMBER,
                 "Referencing argument number %d inside macro \"%s\". The macro has only %d arguments.\n", number, name,
                 view.argument_count);
    return FAILED;
  }
  return SUCCEEDED;
}

// Reads up to max_digits decimal digits from index; returns the index after them.
static int32_t read_argument_number(int32_t index, int max_digits, int32_t *number) {
  *number = 0;
  // The digit cap keeps the sum well inside int32_t: at most 99999 for "?N" and 9999 for "\N".
  // Digits beyond it stay unread, so in "\12345" the end character is "5" and the operand is left
  // to read_name.
  for (int n = 0; n < max_digits && is_digit(text_at(index)); n++, index++)
    *number = *number * 10 + (text_at(index) - '0');
  return index;
}

// The macro-argument forms "?N", "\@" and "\N". Returns 1 with *result set
// when the operand was one of them, 0 when it is to be read otherwise.
static int read_macro_argument_form(int *result) {
  macro_argument_view view;
  char c = text_at(source_cursor);
  char next = text_at(source_cursor + 1);
  if (c == '?' && next >= '1' && next <= '9') {
    int32_t number;
    int32_t after = read_argument_number(source_cursor + 1, 5, &number);
    // Up to this point the cursor hasn't moved, so returning 0 lets the other readers start at the
    // same character.
    if (get_macro_argument(number, &view) == FAILED)
      return 0;
    source_cursor = after;
    *result = FAILED;
    if (check_argument_number(number, view) == FAILED)
      return 1;
    if (view.kind != NUMBER_LABEL) {
      report_error(error_type::ERROR, "? can be only used to evaluate definitions.\n");
      return 1;
    }
    // The argument's label text is taken as a definition's name, and the operand gets that
    // definition's result. If argument 1 is the label "speed" and speed is defined as 3, "?1"
    // gives 3.
    const definition *def = find_definition(view.text);
    if (def == nullptr) {
      report_error(error_type::INPUT_NUMBER, "Cannot find definition for \"%s\".\n", view.text);
      return 1;
    }
    *result = definition_to_result(def);
    return 1;
  }
  if (c != '\\')
    return 0;
  if (next == '@') {
    char after = text_at(source_cursor + 2);
    // Only a "\@" standing alone is a number. In "loop\@" or "\@_end" it is part of a name, which
    // read_name expands.
    if (!(after == '\n' || after == '\0' || after == ',' || is_blank(after)))
      return 0;
    if (get_macro_argument(0, &view) == FAILED)
      return 0;
    // The operand is one less than the stored invocation number: 3 gives 2.
    set_number(view.invocation_number - 1);
    source_cursor += 2;
    *result = SUCCEEDED;
    return 1;
  }
  if (!is_digit(next))
    return 0;
  int32_t number;
  int32_t after = read_argument_number(source_cursor + 1, 4, &number);
  char end = text_at(after);
  // A reference followed by anything else, as in "\1_end", is a piece of a longer name and goes to
  // read_name, which joins the argument into the text.
  if (!(end == '\n' || end == '\0' || end == ',' || end == '.' || is_blank(end)))
    return 0;
  if (get_macro_argument(number, &view) == FAILED)
    return 0;
  // A label argument before ".length" names a definition: the name reader
  // expands it and measures that definition.
  if (view.kind == NUMBER_LABEL && number <= view.argument_count && text_starts_with(after, ".length"))
    return 0;
  source_cursor = after;
  *result = FAILED;
  if (check_argument_number(number, view) == FAILED)
    return 1;
  *result = macro_argument_result(view);
  return 1;
}

// ".length" and ".length_utf8" at the end of a name: the length of the
// string definition that the rest names.
static int name_length_result(int32_t name_length, bool *handled) {
  static constexpr char UTF8_SUFFIX[] = ".length_utf8";
  static constexpr char BYTES_SUFFIX[] = ".length";
  // FAILED is returned both for a name without a suffix and for a real error, so the caller has to
  // look at handled before the result. For "msg.length" the length is 10, the dot stands at index
  // 3, and "msg" is looked up.
  int32_t suffix_length = 0;
  bool utf8 = false;
  // Both suffixes begin with "."; most names have none where one would start.
  if (name_length >= 12 && label_text[name_length - 12] == '.' &&
      compare_ignoring_case(label_text + name_length - 12, UTF8_SUFFIX) == 0) {
    suffix_length = 12;
    utf8 = true;
  } else if (name_length >= 7 && label_text[name_length - 7] == '.' &&
             compare_ignoring_case(label_text + name_length - 7, BYTES_SUFFIX) == 0) {
    suffix_length = 7;
  }
  *handled = suffix_length > 0;
  if (!*handled)
    return FAILED;
  char base[MAX_NAME_LENGTH + 1];
  memcpy(base, label_text, name_length - suffix_length);
  base[name_length - suffix_length] = '\0';
  const definition *def = find_definition(base);
  if (def == nullptr) {
    // No definition of that name: the length of the name text itself, as in
    // an expression.
    const char *text = base;
    int32_t n = name_length - suffix_length;
    // Quotes that came along in the name aren't counted: a base of "abc" with its quotes has n =
    // 5, which becomes 3.
    if (n >= 2 && base[0] == '"' && base[n - 1] == '"') {
      text++;
      n -= 2;
    }
    number_value = utf8 ? utf8_character_count(text, n) : n;
    number_double = number_value;
    return SUCCEEDED;
  }
  const char *which = utf8 ? "_utf8" : "";
  switch (def->kind) {
    case DEFINITION_KIND_STRING:
      number_value = utf8 ? utf8_character_count(def->text, def->text_length) : def->text_length;
      number_double = number_value;
      return SUCCEEDED;
    case DEFINITION_KIND_VALUE:
      report_error(error_type::INPUT_NUMBER, ".length%s of a value does not make any sense.\n", which);
      return FAILED;
    case DEFINITION_KIND_STACK:
      report_error(error_type::INPUT_NUMBER, ".length%s of a pending computation does not make any sense.\n", which);
      return FAILED;
    default:
      report_error(error_type::INPUT_NUMBER, ".length%s of an address label does not make any sense.\n", which);
      return FAILED;
  }
}

// Characters that end nothing and change no depth in read_name: copied in
// one tight loop.
struct name_plain_table {
  bool plain[256];
  constexpr name_plain_table() : plain() {
    for (int c = 0; c < 256; c++)
      plain[c] = true;
    // A character that gets a meaning in read_name's loop must be added here too, or the tight
    // loop would copy it into the name before the checks see it.
    for (char c : {'\n', '\0', '(', ')', ',', ']', '-', '+', ' ', '\t', '{', '}'})
      plain[static_cast<unsigned char>(c)] = false;
  }
};
static constexpr name_plain_table name_plain;

static int read_name(bool ampersand) {
  int32_t length = 0;
  int depth = 0;
  bool brace_copied = false;  // without one (and no macro argument) there is nothing to substitute
  for (;;) {
    if (source_cursor >= 0) {
      // Locals: the stores to label_text would make the globals (and length,
      // whose address is taken below) be read again. The run stops at the
      // text's end or where the name would pass its limit, whichever comes
      // first.
      const char *const text = source_text;
      int32_t at = source_cursor;
      const int32_t room = length < MAX_NAME_LENGTH - 1 ? MAX_NAME_LENGTH - 1 - length : 0;
      const int32_t last = source_size - at < room ? source_size : at + room;
      char *to = label_text + length;
      while (at < last && name_plain.plain[static_cast<unsigned char>(text[at])])
        *to++ = text[at++];
      length = static_cast<int32_t>(to - label_text);
      source_cursor = at;
    }
    char c = text_at(source_cursor);
    // These end the name at any brace depth and are left at the cursor for the next reader, unlike
    // the blank below, which is consumed.
    if (c == '\n' || c == '\0' || c == '(' || c == ')' || c == ',' || c == ']')
      break;
    if (input_number_stop_at_sign && (c == '-' || c == '+'))
      break;
    // Blanks inside braces belong to the substitution and are copied; only a blank outside them
    // ends the name.
    if (depth == 0 && is_blank(c)) {
      at_line_start = 0;
      source_cursor++;
      break;
    }
    if (c == '{') {
      depth++;
      brace_copied = true;
    } else if (c == '}' && depth > 0) {
      depth--;
    }
    // A name that is too long is refused, not cut as a quoted string is, since a shortened name
    // could match a different label.
    if (length >= MAX_NAME_LENGTH - 1) {
      report_error(error_type::INPUT_NUMBER,
                   "The label is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH in shared.h and "
                   "recompile ZEB.\n",
                   MAX_NAME_LENGTH);
      return FAILED;
    }
    label_text[length++] = c;
    source_cursor++;
  }
  label_text[length] = '\0';

  // The suffix was copied along with the name and is taken off again. "label.w" has length 7 with
  // the dot at index 5, so the hint becomes 2 and "label" remains. A two-character name such as
  // ".w" is kept whole.
  if (length > 2 && label_text[length - 2] == '.') {
    int hint = size_hint_of_letter(label_text[length - 1]);
    if (hint != 0) {
      size_hint = hint;
      size_hint_origin = 1;
      length -= 2;
      label_text[length] = '\0';
    }
  }

  if (macro_depth > 0) {
    int whole_kind = NUMBER_LABEL;
    double whole_value = 0;
    if (expand_macro_arguments_nested(label_text, &whole_kind, &whole_value) == FAILED)
      return FAILED;
    // An argument that expands to a number or a pending computation ends the reading here: there
    // is no name left to substitute, prefix or look up.
    if (whole_kind == SUCCEEDED || whole_kind == NUMBER_FLOAT) {
      set_number(whole_value);
      return whole_kind;
    }
    if (whole_kind == NUMBER_STACK) {
      last_stack_id = double_to_int32(whole_value);
      return NUMBER_STACK;
    }
    length = static_cast<int32_t>(strlen(label_text));
    // The argument's text may have brought braces that weren't in the source, so substitution has
    // to run even if none was copied.
    brace_copied = true;
  }
  if (brace_copied && token_substitution_enabled == 1 &&
      substitute_braces(MAX_NAME_LENGTH + 1, label_text, &length) == FAILED)
    return FAILED;
  label_text[length] = '\0';
  // length stays the name's length unless a substitution (which may bring a
  // NUL byte) or a prefix changes the name
  bool recount = brace_copied && token_substitution_enabled == 1;
  // The prefix for macro labels comes before the namespace step. With CHILDLABELS it makes "?x"
  // begin with "@", and add_namespace_to_a_label leaves such names alone.
  if (macro_depth > 0 && label_text[0] == '?') {
    if (apply_macro_local_prefix(0, label_text, MAX_NAME_LENGTH + 1) == FAILED)
      return FAILED;
    recount = true;
  }
  if (labels_get_namespace() == 1) {
    if (add_namespace_to_a_label(label_text, MAX_NAME_LENGTH + 1, 1) == FAILED)
      return FAILED;
    recount = true;
  }

  // Both suffixes begin with "."; most names have none where one would start,
  // and are passed on without a call.
  const int32_t name_length = recount ? static_cast<int32_t>(strlen(label_text)) : length;
  if ((name_length >= 12 && label_text[name_length - 12] == '.') ||
      (name_length >= 7 && label_text[name_length - 7] == '.')) {
    bool handled;
    int result = name_length_result(name_length, &handled);
    if (handled)
      return result;
  }

  // After "&" the name itself is wanted, so a definition of that name isn't put in its place; the
  // same holds inside a function body.
  if (!ampersand && in_function_body == 0) {
    const definition *def = find_definition(label_text);
    bool after_colon = false;
    // ":name" is looked up as written first and then without the colon, so a definition whose name
    // includes the colon takes precedence.
    if (def == nullptr && label_text[0] == ':') {
      def = find_definition(label_text + 1);
      after_colon = true;
    }
    if (def != nullptr) {
      if (after_colon && def->kind == DEFINITION_KIND_LABEL) {
        // The bank-of prefix stays in front of the aliased label.
        int32_t kept = def->text_length < 253 ? def->text_length : 253;
        // The alias is copied behind the colon: ":name" with name standing for "start" becomes
        // ":start", with the terminator at index 6.
        memcpy(label_text + 1, def->text, kept);
        label_text[kept + 1] = '\0';
        return NUMBER_LABEL;
      }
      return definition_to_result(def);
    }
  }

  // Applies only to labels without a size suffix, and takes origin 1 like a written one.
  if (size_hint == 0 && options.default_label_hint == 2) {
    size_hint = 2;
    size_hint_origin = 1;
  }
  replace_label_placeholder(label_text);
  return NUMBER_LABEL;
}

// Reads one operand at source_cursor and leaves the cursor behind it, so repeated calls walk
// through an argument list until NUMBER_END_OF_LINE. The order of the tests below matters, since
// several forms begin with the same character.
int input_number() {
  size_hint = 0;
  size_hint_origin = 0;
  operand_is_immediate = 0;

  for (;;) {
    char c = text_at(source_cursor);
    if (is_blank(c)) {
      at_line_start = 0;
      source_cursor++;
    } else if (c == ',') {
      // Commas are skipped like blanks, so a caller can't tell "1,,2" from "1,2" by the results.
      source_cursor++;
    } else if (is_line_continuation(source_cursor)) {
      at_line_start = 0;
      source_cursor += 2;
      count_line_break();
    } else {
      break;
    }
  }
  char c = text_at(source_cursor);
  if (c == '\n') {
    source_cursor++;
    return NUMBER_END_OF_LINE;
  }
  if (c == '\0') {
    // A NUL inside the text is stepped over, but at the end of the text the cursor stays, so
    // further calls there keep returning NUMBER_END_OF_LINE.
    if (source_cursor < source_size)
      source_cursor++;
    return NUMBER_END_OF_LINE;
  }
  if (c == '{') {
    // Looks ahead without moving the cursor, because a brace without a quote behind it, as in
    // "{name}", begins a name that read_name has to see from the brace on.
    int32_t index = source_cursor + 1;
    while (is_blank(text_at(index)))
      index++;
    if (text_at(index) == '"') {
      source_cursor = index;
      return read_quoted_string(true);
    }
  }

  bool ampersand = false;
  if (input_allow_immediate && text_at(source_cursor) == '#') {
    operand_is_immediate = 1;
    source_cursor++;
  }
  if (input_allow_ampersand && text_at(source_cursor) == '&') {
    ampersand = true;
    source_cursor++;
  }

  if (input_number_expects_calculations == 1 && !ampersand && operand_is_expression(source_cursor)) {
    // The calculation moves the cursor itself through the pointer. Only CALC_POSTPONED lets the
    // readers below try the same operand; its label and string codes are translated, and other
    // codes go to the caller as they are.
    int result = STACK_CALCULATE(source_text + source_cursor, &number_value, &source_cursor, 0);
    if (result == CALC_RESULT_LABEL)
      return NUMBER_LABEL;
    if (result == CALC_RESULT_STRING)
      return NUMBER_STRING;
    if (result != CALC_POSTPONED)
      return result;
    // Not a calculation after all: the size hints it may have seen belong
    // to the operand read below.
    size_hint = 0;
    size_hint_origin = 0;
  }

  if (macro_depth > 0) {
    int result;
    if (read_macro_argument_form(&result))
      return result;
  }

  // Read again, since "#" or "&" may have been stepped over after c was first taken.
  c = text_at(source_cursor);
  char next = text_at(source_cursor + 1);
  if (c == '$' && is_hex_digit(next))
    return read_hexadecimal(source_cursor + 1);
  if (c == '0' && (next == 'x' || next == 'X') && is_hex_digit(text_at(source_cursor + 2)))
    return read_hexadecimal(source_cursor + 2);
  if (is_digit(c)) {
    // A trailing "h" makes the whole run hexadecimal, so this has to be settled before the binary
    // and decimal tests: "10h" is 16, and "0b1h" is 177 and not a binary 1.
    int32_t index = source_cursor;
    while (is_hex_digit(text_at(index)))
      index++;
    if (text_at(index) == 'h' || text_at(index) == 'H')
      return read_hexadecimal(source_cursor);
    // Comes after the "$", "0x" and trailing "h" forms, which stay numbers for .HEX too, but
    // before "0b", so "0b1" is returned as text there.
    if (input_number_return_digits_as_string)
      return read_digit_run_as_string();
  }
  if (c == '%' && (next == '0' || next == '1'))
    return read_binary(source_cursor + 1);
  if (c == '0' && (next == 'b' || next == 'B') &&
      (text_at(source_cursor + 2) == '0' || text_at(source_cursor + 2) == '1'))
    return read_binary(source_cursor + 2);
  if (is_digit(c))
    return read_decimal();
  if (c == '\'')
    return read_character_constant();
  if (c == '(' || c == ')' || c == ',' || c == ']') {
    report_error(error_type::INPUT_NUMBER, "Unexpected '%c'!\n", c);
    return FAILED;
  }
  if (c == '"')
    return read_quoted_string(false);
  return read_name(ampersand);
}
