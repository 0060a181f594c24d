// The expression parser: reads one expression into infix items, folds signs
// and prefix operators, converts to postfix order by operator priority, and
// then computes the value at once or stores the items as a calculation stack.
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

// An expression's text becomes a number, a label, a string or a registered stack here.
// STACK_CALCULATE borrows two item arrays from a pool, tokenise fills the first, short_form
// settles what it can from the first two items, and fold_signs and to_postfix prepare the rest for
// compute_now or store_stack. A parse_state carries the text position and infix items between
// these steps, while results leave through globals such as number_value, number_double, label_text
// and last_stack_id. The order matters: to_postfix expects unary signs to be folded already, and
// the last two expect postfix items.
int32_t can_calculate_now = 1;           // cleared by the .FUNCTION reader while it reads a body
int32_t in_function_body = 0;            // set by the .FUNCTION reader while it reads a body
int32_t condition_mode = 0;              // set by the condition directives around their condition
int32_t allow_label_address_lookup = 1;  // cleared where a label must stay a label (see expressions.h)

namespace {

// At two arrays per call, 32 arrays let 16 calls of STACK_CALCULATE be in progress at once; a
// deeper one is refused with an error.
constexpr int ARRAY_POOL_SIZE = 32;
// The postfix list needs no limit of its own, because an infix item yields at most one postfix
// item.
constexpr int MAX_INFIX_ITEMS = MAX_STACK_CALCULATOR_ITEMS - 1;
constexpr int MAX_ANONYMOUS_RUN = 32;
constexpr int MAX_INTEGER_DIGITS = 10;
constexpr int MAX_FLOAT_DIGITS = 25;

// Item arrays lent to the calls in progress, two per call; allocated when
// first needed and kept for the run.
stack_item *array_pool[ARRAY_POOL_SIZE];
// Acts as a stack pointer into array_pool: a call takes the two entries starting here and gives
// them back on return, so a nested call gets arrays of its own.
int arrays_in_use = 0;

// (code, priority) pairs, ended by (999, 999); a higher priority binds tighter.
const int op_priorities[][2] = {
    {OP_ADD, 90},        {OP_SUBTRACT, 90},      {OP_MULTIPLY, 100},
    {OP_OR, 30},         {OP_AND, 50},           {OP_DIVIDE, 100},
    {OP_POWER, 100},     {OP_SHIFT_LEFT, 80},    {OP_SHIFT_RIGHT, 80},
    {OP_MODULO, 100},    {OP_XOR, 40},           {OP_LOW_BYTE, 110},
    {OP_HIGH_BYTE, 110}, {OP_NOT, 120},          {OP_BANK, 110},
    {OP_LESS, 70},       {OP_GREATER, 70},       {OP_EQUAL, 60},
    {OP_NOT_EQUAL, 60},  {OP_LESS_OR_EQUAL, 70}, {OP_GREATER_OR_EQUAL, 70},
    {OP_LOGICAL_OR, 10}, {OP_LOGICAL_AND, 20},   {OP_LOW_WORD, 110},
    {OP_HIGH_WORD, 110}, {OP_BANK_BYTE, 110},    {OP_ROUND, 110},
    {OP_CEIL, 110},      {OP_FLOOR, 110},        {OP_MIN, 110},
    {OP_MAX, 110},       {OP_SQRT, 110},         {OP_ABS, 110},
    {OP_COS, 110},       {OP_SIN, 110},          {OP_TAN, 110},
    {OP_ACOS, 110},      {OP_ASIN, 110},         {OP_ATAN, 110},
    {OP_NEGATE, 100},    {OP_ATAN2, 110},        {OP_COSH, 110},
    {OP_SINH, 110},      {OP_TANH, 110},         {OP_LOG, 110},
    {OP_LOG10, 110},     {OP_POW, 110},          {OP_CLAMP, 110},
    {OP_SIGN, 110},      {OP_BASE, 110},         {OP_SLOT, 110},
    {OP_SLOTBASE, 110},  {OP_SLOTADDRESS, 110},  {OP_PAWORD, 110},
    {999, 999},
};

// Two-character operators first, so that "<<" is not read as "<" "<".
struct operator_token {
  const char *text;
  int code;
};
// A lone "<" or ">" has no entry, because tokenise must first look at the item on the left to
// choose between a comparison and a byte operator.
const operator_token operator_tokens[] = {
    {"&&", OP_LOGICAL_AND},
    {"||", OP_LOGICAL_OR},
    {"==", OP_EQUAL},
    {"!=", OP_NOT_EQUAL},
    {"<<", OP_SHIFT_LEFT},
    {">>", OP_SHIFT_RIGHT},
    {"<=", OP_LESS_OR_EQUAL},
    {">=", OP_GREATER_OR_EQUAL},
    {"&", OP_AND},
    {"*", OP_MULTIPLY},
    {"/", OP_DIVIDE},
    {"#", OP_MODULO},
    {"^", OP_POWER},
    {"~", OP_XOR},
    {"|", OP_OR},
    {"!", OP_NOT},
    {":", OP_BANK},
};

// A quick filter in front of the operator_tokens search. The first character of each table entry
// must be listed here, or tokenise would skip the table and that entry would not be recognised.
bool starts_operator_token(char c) {
  switch (c) {
    case '&':
    case '|':
    case '=':
    case '!':
    case '<':
    case '>':
    case '*':
    case '/':
    case '#':
    case '^':
    case '~':
    case ':':
      return true;
    default:
      return false;
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_hex_letter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Expects a character that is_digit or is_hex_letter has accepted. Setting bit 0x20 folds upper
// case to lower case, so "F" becomes "f" and gives 5 + 10 = 15.
int hex_value(char c) {
  if (is_digit(c))
    return c - '0';
  return (c | 0x20) - 'a' + 10;
}
bool is_size_letter(char c) {
  char lower = static_cast<char>(c | 0x20);
  return lower == 'b' || lower == 'w' || lower == 'l' || lower == 'd';
}
// Maps b, w, l and d to 1, 2, 3 and 4. Whatever is not b, w or l gives 4, so the letter has to be
// checked with is_size_letter beforehand. The result also serves as the index into the masks of
// apply_size_mask.
int size_hint_of(char c) {
  switch (c | 0x20) {
    case 'b':
      return 1;
    case 'w':
      return 2;
    case 'l':
      return 3;
    default:
      return 4;
  }
}

bool is_operand(const stack_item &item) {
  return item.type == ITEM_KIND_VALUE || item.type == ITEM_KIND_LABEL || item.type == ITEM_KIND_STACK ||
         item.type == ITEM_KIND_STRING || item.type == ITEM_KIND_STATE_QUERY;
}
// The operands whose sign a "-" in front of them can flip.
bool is_signable(const stack_item &item) {
  // Stack references and strings are left out. A leading "-" before a stack reference is handled
  // by a separate rule in fold_signs.
  return item.type == ITEM_KIND_VALUE || item.type == ITEM_KIND_LABEL || item.type == ITEM_KIND_STATE_QUERY;
}
bool is_operator(const stack_item &item, int code) {
  return item.type == ITEM_KIND_OPERATOR && static_cast<int>(item.value) == code;
}
// Returns -1 for items that are not operators, which lets callers test "code < 0" instead of
// looking at the type as well.
int op_code(const stack_item &item) { return item.type == ITEM_KIND_OPERATOR ? static_cast<int>(item.value) : -1; }
// The range test depends on the comparison and logical codes being numbered without a gap from
// OP_LESS to OP_LOGICAL_AND. A code inserted between them would count as one of them.
bool is_comparison_or_logical(int code) { return code >= OP_LESS && code <= OP_LOGICAL_AND; }
// Functions and prefix operators: their operand follows them.
bool is_prefix_operator(int code) {
  // The two ranges depend on the numeric order of the operator codes, so a new function code must
  // fall inside one of them. Otherwise to_postfix would treat it as an operator with a left
  // operand.
  return code == OP_LOW_BYTE || code == OP_HIGH_BYTE || code == OP_BANK || code == OP_NOT || code == OP_NEGATE ||
         (code >= OP_LOW_WORD && code <= OP_ATAN) || (code >= OP_ATAN2 && code <= OP_PAWORD);
}
// The same set as is_prefix_operator without OP_NOT and OP_NEGATE, so fold_signs does not move a
// leading "-" into the sign of those two.
bool is_function_or_prefix_for_sign(int code) {
  return code == OP_LOW_BYTE || code == OP_HIGH_BYTE || code == OP_BANK || (code >= OP_LOW_WORD && code <= OP_ATAN) ||
         (code >= OP_ATAN2 && code <= OP_PAWORD);
}
bool is_parenthesis(int code) { return code == OP_LEFT_PARENTHESIS || code == OP_RIGHT_PARENTHESIS; }
// The parentheses that wrap a user function's copied items keep "X" as text.
bool is_wrapping_parenthesis(const stack_item &item) {
  // The "X" tells these parentheses apart from the other copied items, which carry the same
  // postfix mark but must go straight to the output.
  return item.postfix_marked && item.type == ITEM_KIND_OPERATOR && is_parenthesis(op_code(item)) &&
         item.string[0] == 'X' && item.string[1] == 0;
}

// Characters that end a hexadecimal or binary number (a decimal one ends at
// the same ones except '.').
bool ends_number(char c) {
  switch (c) {
    case 0:
    case '\n':
    case ' ':
    case '\t':
    case '!':
    case '#':
    case '&':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case '<':
    case '=':
    case '>':
    case ']':
    case '^':
    case '|':
    case '}':
    case '~':
      return true;
    default:
      return false;
  }
}

// One call of the parser: the text it reads and the arrays it fills.
struct parse_state {
  const char *text;
  const char *limit;  // the end of source_text, or null for a NUL-terminated copy
  const char *p;
  // With mode 1 a "}" ends a name, braces inside names are not substituted, a lone label or string
  // skips the short forms, and the value may be computed even while can_calculate_now is off. Mode
  // 0 is the ordinary reading.
  int mode;
  stack_item *infix;
  // Counts the deleted items too: fold_signs only marks items as deleted, so indexes and pointers
  // into the array stay valid while it works.
  int32_t count;
  // Tells a ")" that belongs to the expression from one that belongs to the surrounding text, such
  // as the end of an argument list.
  int32_t open_parentheses;
  const char *last_token_end;  // for "directly follows"
  bool contains_label;
  int32_t label_from_builtin;  // index of a finished label left by a built-in, or -1
};

// Reads one character and returns 0 at or past the limit, so the end of the source text looks like
// the end of a string to the readers.
char ch(const parse_state &st, const char *at) {
  if (st.limit != nullptr && at >= st.limit)
    return 0;
  return *at;
}

// Takes the next infix slot and fills it with marker values, so that stack_calculate can detect an
// item that was taken but not completed. The caller has to set type, value and sign. The pointer
// refers to a slot, not to a lasting item: apply_size_mask shifts items along the array.
stack_item *new_item(parse_state &st) {
  if (st.count >= MAX_INFIX_ITEMS) {
    report_error(error_type::STACK_CALCULATE,
                 "Out of stack space. Adjust MAX_STACK_CALCULATOR_ITEMS in defines.h and recompile ZEB!\n");
    return nullptr;
  }
  stack_item *item = &st.infix[st.count++];
  item->type = ITEM_MARKER;
  item->value = ITEM_MARKER;
  item->sign = 255;
  item->delta_mark = 0;
  item->was_replaced = 0;
  item->postfix_marked = 0;
  item->string = "";
  return item;
}

stack_item *new_operator(parse_state &st, int code) {
  stack_item *item = new_item(st);
  if (item == nullptr)
    return nullptr;
  item->type = ITEM_KIND_OPERATOR;
  item->value = code;
  item->sign = 0;
  return item;
}

stack_item *previous_item(parse_state &st) {
  for (int32_t i = st.count - 1; i >= 0; i--)
    if (st.infix[i].type != ITEM_KIND_DELETED)
      return &st.infix[i];
  return nullptr;
}

// Decides whether the next token stands where a binary operator belongs. It settles the meaning of
// "<" and ">", and whether another operand starts something new.
bool previous_is_operand_or_close(parse_state &st) {
  stack_item *prev = previous_item(st);
  return prev != nullptr && (is_operand(*prev) || is_operator(*prev, OP_RIGHT_PARENTHESIS));
}

// The pointer comparison is true only when no blank was skipped since the last token.
bool directly_follows_operand(parse_state &st) { return st.p == st.last_token_end && previous_is_operand_or_close(st); }

void report_bad_character(const char *format, char c) {
  // The cast through unsigned char prints bytes from 0x80 on as 128 to 255 and not as negative
  // numbers.
  report_error(error_type::INPUT_NUMBER, format, c, static_cast<int>(static_cast<unsigned char>(c)));
}

// A "." that starts a size hint (".b" ".w" ".l" ".d") or a size mask (".#").
bool starts_size_suffix(parse_state &st, const char *at) {
  // In "x.w+1" the "w" is followed by "+", which ends a number, so this is a size hint. In
  // "x.word" the next character is "o", so the dot stays part of the name.
  if (ch(st, at) != '.')
    return false;
  char next = ch(st, at + 1);
  if (next == '#')
    return true;
  if (!is_size_letter(next))
    return false;
  // ".bank" inside a name is no size hint: the letter must end the name.
  char after = ch(st, at + 2);
  return ends_number(after) || after == ':' || after == ']';
}

// Reads up to eight digits and an optional "h": "0FFh" gives 255. The pattern is reinterpreted as
// a signed 32-bit number, so "$FFFFFFFF" becomes -1. A ninth digit is not consumed and is then
// reported as a bad character.
int read_hexadecimal(parse_state &st, const char *digits, stack_item *item) {
  const char *q = digits;
  uint32_t pattern = 0;
  int count = 0;
  while (count < 8 && (is_digit(ch(st, q)) || is_hex_letter(ch(st, q)))) {
    pattern = (pattern << 4) | static_cast<uint32_t>(hex_value(ch(st, q)));
    q++;
    count++;
  }
  if (ch(st, q) == 'h' || ch(st, q) == 'H')
    q++;
  if (!ends_number(ch(st, q))) {
    report_bad_character("Got '%c' (%d) when expected [0-F].\n", ch(st, q));
    return FAILED;
  }
  item->type = ITEM_KIND_VALUE;
  item->value = static_cast<int32_t>(pattern);
  item->sign = 0;
  st.p = q;
  return SUCCEEDED;
}

int read_binary(parse_state &st, const char *digits, stack_item *item) {
  const char *q = digits;
  uint32_t pattern = 0;
  int count = 0;
  while (ch(st, q) == '0' || ch(st, q) == '1') {
    // A 33rd bit would push the first one out of the pattern, so it is an error. As with
    // hexadecimal, 32 ones give -1.
    if (count == 32) {
      report_error(error_type::INPUT_NUMBER, "Too many bits in a binary value, max is 32.\n");
      return FAILED;
    }
    pattern = (pattern << 1) | static_cast<uint32_t>(ch(st, q) - '0');
    q++;
    count++;
  }
  if (!ends_number(ch(st, q))) {
    report_bad_character("Got '%c' (%d) when expected a 0 or 1.\n", ch(st, q));
    return FAILED;
  }
  item->type = ITEM_KIND_VALUE;
  item->value = static_cast<int32_t>(pattern);
  item->sign = 0;
  st.p = q;
  return SUCCEEDED;
}

// Accumulates the number as a double. For "2.25" the integer part gives 2, then 2 * 0.1 and 5 *
// 0.01 are added. The digit counter is not reset at the dot, so the limit of 25 covers the integer
// and fraction digits together.
int read_decimal(parse_state &st, stack_item *item) {
  const char *q = st.p;
  double value = 0, weight = 0.1;
  int digits = 0;
  bool fraction = false;
  for (;; q++) {
    char c = ch(st, q);
    if (is_digit(c)) {
      digits++;
      if (!fraction && digits > MAX_INTEGER_DIGITS) {
        report_error(error_type::INPUT_NUMBER, "Too many digits in the integer value. Max 10 is supported.\n");
        return FAILED;
      }
      if (fraction && digits > MAX_FLOAT_DIGITS) {
        report_error(error_type::INPUT_NUMBER, "Too many digits in the floating point value. Max %d is supported.\n",
                     MAX_FLOAT_DIGITS);
        return FAILED;
      }
      if (fraction) {
        value += (c - '0') * weight;
        weight /= 10;
      } else {
        value = value * 10 + (c - '0');
      }
      continue;
    }
    // A dot that begins a size suffix is not a decimal point. In "12.w" it falls through to
    // ends_number, which accepts the dot, so the number is 12 and tokenise reads ".w" next.
    if (c == '.' && !starts_size_suffix(st, q)) {
      if (fraction) {
        report_error(error_type::INPUT_NUMBER, "Syntax error.\n");
        return FAILED;
      }
      fraction = true;
      continue;
    }
    if (ends_number(c))
      break;
    report_bad_character("Got '%c' (%d) when expected [0-9].\n", c);
    return FAILED;
  }
  item->type = ITEM_KIND_VALUE;
  item->value = value;
  item->sign = 0;
  st.p = q;
  return SUCCEEDED;
}

int read_character_constant(parse_state &st, stack_item *item) {
  const char *q = st.p + 1;
  char c = ch(st, q);
  // A backslash combines with 0, n, r or t only; before another character it stands for itself.
  if (c == '\\') {
    char escaped = ch(st, q + 1);
    if (escaped == '0' || escaped == 'n' || escaped == 'r' || escaped == 't') {
      c = escaped == '0' ? 0 : escaped == 'n' ? 10 : escaped == 'r' ? 13 : 9;
      q++;
    }
  }
  q++;
  if (ch(st, q) != '\'') {
    report_error(error_type::INPUT_NUMBER, "Got '%c' (%d) when expected \"'\".\n", ch(st, q),
                 static_cast<int>(static_cast<unsigned char>(ch(st, q))));
    return FAILED;
  }
  item->type = ITEM_KIND_VALUE;
  // The signed cast makes bytes from 0x80 on negative: 0xE9 becomes -23, while "A" stays 65.
  item->value = static_cast<signed char>(c);
  item->sign = 0;
  st.p = q + 1;
  return SUCCEEDED;
}

// Chooses the notation from the first characters, and the order of the tests settles the overlaps.
// "0b1" is binary, but "0b2" fails that test and is read further down as hexadecimal 0xB2.
int read_number(parse_state &st, stack_item *item) {
  char c = ch(st, st.p), next = ch(st, st.p + 1);
  if (c == '$')
    return read_hexadecimal(st, st.p + 1, item);
  if (c == '0' && (next == 'x' || next == 'X'))
    return read_hexadecimal(st, st.p + 2, item);
  if (c == '%')
    return read_binary(st, st.p + 1, item);
  if (c == '0' && (next == 'b' || next == 'B') && (ch(st, st.p + 2) == '0' || ch(st, st.p + 2) == '1'))
    return read_binary(st, st.p + 2, item);
  if (c == '\'')
    return read_character_constant(st, item);
  // Up to nine decimal digits and then a hexadecimal letter or "h": "0FFh", "12ab".
  int k = 0;
  // Digits alone do not show the base, so the character after them is examined: "12ab" goes to
  // read_hexadecimal and gives 4779, whereas "12" is decimal. Nine digits before a letter would
  // already exceed the eight that read_hexadecimal takes.
  while (k < 9 && is_digit(ch(st, st.p + k)))
    k++;
  char after = ch(st, st.p + k);
  if (is_hex_letter(after) || after == 'h' || after == 'H')
    return read_hexadecimal(st, st.p, item);
  return read_decimal(st, item);
}

// Counts characters by skipping UTF-8 continuation bytes, whose top two bits are 10. A two-byte
// character therefore counts once here but twice in ".length".
int utf8_length(const char *text) {
  int length = 0;
  for (const unsigned char *q = reinterpret_cast<const unsigned char *>(text); *q != 0; q++)
    if ((*q & 0xC0) != 0x80)
      length++;
  return length;
}

bool matches_ignoring_case(parse_state &st, const char *at, const char *word) {
  for (; *word != 0; word++, at++) {
    char c = ch(st, at);
    if (c == 0 || (c | 0x20) != (*word | 0x20))
      return false;
  }
  return true;
}

// Copies the text between the quotes, applies the escapes, and then looks for a length suffix,
// which turns the string into a number. A line break or the end of the text before the closing
// quote is an error.
int read_string(parse_state &st, stack_item *item) {
  const char *q = st.p + 1;
  int32_t length = 0;
  // Built here, then interned as the item's text.
  static char text[MAX_NAME_LENGTH + 1];
  for (;;) {
    char c = ch(st, q);
    if (c == '"')
      break;
    if (c == 0 || c == '\n' || length >= MAX_NAME_LENGTH) {
      report_error(error_type::INPUT_NUMBER, "Malformed string.\n");
      return FAILED;
    }
    // An escaped quote is resolved here, because it must not end the string.
    if (c == '\\' && ch(st, q + 1) == '"') {
      text[length++] = '"';
      q += 2;
      continue;
    }
    // A backslash pair stays for the escape processing.
    if (c == '\\' && ch(st, q + 1) == '\\') {
      // Two characters are stored at once, so the check at the top of the loop, which guarantees
      // room for one, is not enough.
      if (length + 2 > MAX_NAME_LENGTH) {
        report_error(error_type::INPUT_NUMBER, "Malformed string.\n");
        return FAILED;
      }
      text[length++] = '\\';
      text[length++] = '\\';
      q += 2;
      continue;
    }
    text[length++] = c;
    q++;
  }
  text[length] = 0;
  // The length is passed by address because escape processing can change it. The terminator is
  // written again afterwards, and ".length" uses the new count.
  if (process_escapes(text, &length) == FAILED)
    return FAILED;
  text[length] = 0;
  set_item_string(item, text, length);
  q++;
  item->type = ITEM_KIND_STRING;
  item->sign = 0;
  item->value = 0;
  // The longer suffix is tested first, since ".length" is also the beginning of ".length_utf8" and
  // would leave "_utf8" behind. The skips of 12 and 7 are the lengths of the two suffixes.
  if (matches_ignoring_case(st, q, ".length_utf8")) {
    item->type = ITEM_KIND_VALUE;
    item->value = utf8_length(item->string);
    q += 12;
  } else if (matches_ignoring_case(st, q, ".length")) {
    item->type = ITEM_KIND_VALUE;
    item->value = length;
    q += 7;
  }
  st.p = q;
  return SUCCEEDED;
}

// Inside braces only a line break or the end of the text ends a name, so operators and blanks may
// appear there. A "(" is absent because read_name handles it before asking, and ":" is absent, so
// "a:b" stays one name.
bool ends_name(parse_state &st, const char *at, int brace_depth) {
  char c = ch(st, at);
  if (c == 0 || c == '\n')
    return true;
  if (brace_depth > 0)
    return false;
  switch (c) {
    case ' ':
    case '\t':
    case '!':
    case '#':
    case '&':
    case ')':
    case '*':
    case '+':
    case ',':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case ']':
    case '^':
    case '|':
    case '~':
      return true;
    case '}':
      return st.mode == 1;
    case '.':
      return starts_size_suffix(st, at);
    default:
      return false;
  }
}

// Turns the outcome of a user function call into infix items. An integer or float result becomes a
// value; a stack result becomes one reference by id, or, inside a function body, a copy of the
// items.
int set_user_function_result(parse_state &st, const char *name, int result) {
  if (result == USER_FUNCTION_NOT_FOUND) {
    report_error(error_type::INPUT_NUMBER, "Could not find function \"%s\".\n", name);
    return FAILED;
  }
  if (result == FAILED)
    return FAILED;
  if (result == SUCCEEDED || result == NUMBER_FLOAT) {
    stack_item *item = new_item(st);
    if (item == nullptr)
      return FAILED;
    item->type = ITEM_KIND_VALUE;
    item->value = result == SUCCEEDED ? static_cast<double>(number_value) : number_double;
    item->sign = 0;
    return SUCCEEDED;
  }
  if (result != NUMBER_STACK) {
    report_error(error_type::INPUT_NUMBER, "Function \"%s\" didn't return a stack calculation or a value.\n", name);
    return FAILED;
  }
  if (in_function_body == 0) {
    stack_item *item = new_item(st);
    if (item == nullptr)
      return FAILED;
    item->type = ITEM_KIND_STACK;
    item->value = last_stack_id;
    item->sign = 0;
    return SUCCEEDED;
  }
  // Inside a body the call's postfix items are copied in, wrapped in
  // parentheses that the postfix conversion still honours.
  stack *call = stack_get(last_stack_id, 1);
  if (call == nullptr)
    return FAILED;
  // The room for all copied items and both parentheses is checked before anything is added.
  if (st.count + call->item_count + 2 > MAX_INFIX_ITEMS) {
    report_error(error_type::STACK_CALCULATE,
                 "Out of stack space. Adjust MAX_STACK_CALCULATOR_ITEMS in defines.h and recompile ZEB!\n");
    return FAILED;
  }
  // The opening parenthesis gives fold_signs something to act on: in "-f(x)" the "-" in front of
  // it becomes OP_NEGATE and applies to the whole result, not to the first copied item.
  stack_item *open = new_operator(st, OP_LEFT_PARENTHESIS);
  if (open == nullptr)
    return FAILED;
  open->string = "X";
  open->postfix_marked = 1;
  for (int32_t k = 0; k < call->item_count; k++) {
    stack_item *copy = new_item(st);
    if (copy == nullptr)
      return FAILED;
    copy_stack_item(copy, call->stack_items[k]);
    // The mark tells fold_signs to leave the copied items alone and to_postfix to pass them on in
    // their present order, since they are in postfix order already.
    copy->postfix_marked = 1;
  }
  stack_item *close = new_operator(st, OP_RIGHT_PARENTHESIS);
  if (close == nullptr)
    return FAILED;
  close->string = "X";
  close->postfix_marked = 1;
  return SUCCEEDED;
}

// "name(": a built-in takes over, else a user function is called. The
// readers work at source_cursor and report what they consumed; an
// expression outside the program text (a substitution's own buffer) is
// lent to them as the text for the time of the call.
int read_function_call(parse_state &st, const char *name, const char *open_parenthesis) {
  char *saved_text = source_text;
  int32_t saved_size = source_size;
  int32_t saved_cursor = source_cursor;
  // The cursor is computed below as a distance from source_text, which makes sense only when both
  // pointers lie in the same buffer. For a separate copy, source_text is therefore pointed at that
  // copy first.
  if (st.limit == nullptr) {
    source_text = const_cast<char *>(st.text);
    source_size = static_cast<int32_t>(std::strlen(st.text));
  }
  source_cursor = static_cast<int32_t>(open_parenthesis + 1 - source_text);
  int32_t consumed = 0;
  int builtin = find_builtin_function(name);
  int result = USER_FUNCTION_NOT_FOUND;
  if (builtin >= 0) {
    int32_t before = st.count;
    result = read_builtin_function(builtin, st.infix, &st.count, MAX_INFIX_ITEMS, &consumed);
    // Remembers a label that the built-in appended as its sole item. When it is the only item of
    // the expression, short_form hands it back as finished; an ordinary lone label is postponed.
    if (result == SUCCEEDED && st.count == before + 1 && st.infix[before].type == ITEM_KIND_LABEL)
      st.label_from_builtin = before;
  }
  // Also reached when the built-in reader itself answers that it was not found, so a user function
  // can still take the call.
  if (result == USER_FUNCTION_NOT_FOUND) {
    result = call_user_function(name, &consumed);
    // The globals are restored before the result is examined, so a failed call leaves them as they
    // were too. Progress is recorded in st.p alone; the caller's cursor moves at the end of
    // stack_calculate.
    source_text = saved_text;
    source_size = saved_size;
    source_cursor = saved_cursor;
    if (set_user_function_result(st, name, result) == FAILED)
      return FAILED;
  } else {
    source_text = saved_text;
    source_size = saved_size;
    source_cursor = saved_cursor;
    if (result == FAILED)
      return FAILED;
  }
  st.p = open_parenthesis + 1 + consumed;
  return SUCCEEDED;
}

// Resolves a name that is not a call. A definition with a numeric value becomes that number at
// once; everything else becomes a label after brace substitution, the macro-local prefix and the
// namespace, in that order.
int finish_plain_name(parse_state &st, char *name, int32_t length) {
  stack_item *item = new_item(st);
  if (item == nullptr)
    return FAILED;
  item->sign = 0;
  // Inside a function body the definitions are not consulted, so the name stays a label in the
  // stored items.
  if (in_function_body == 0) {
    // The lookup uses a qualified copy because the unqualified name is still needed below: if no
    // value is found, braces and the "?" prefix are handled before the namespace is added.
    char qualified[MAX_NAME_LENGTH + 1];
    std::memcpy(qualified, name, length + 1);
    if (labels_get_namespace() == 1 && add_namespace_to_a_label(qualified, sizeof(qualified), 1) == FAILED)
      return FAILED;
    definition *def = find_definition(qualified);
    if (def != nullptr && def->kind == DEFINITION_KIND_VALUE) {
      item->type = ITEM_KIND_VALUE;
      item->value = def->value;
      return SUCCEEDED;
    }
  }
  if (st.mode == 0 && std::strchr(name, '{') != nullptr &&
      substitute_braces(MAX_NAME_LENGTH + 1, name, &length) == FAILED)
    return FAILED;
  if (macro_depth > 0 && name[0] == '?' && apply_macro_local_prefix(0, name, MAX_NAME_LENGTH + 1) == FAILED)
    return FAILED;
  if (labels_get_namespace() == 1 && add_namespace_to_a_label(name, MAX_NAME_LENGTH + 1, 1) == FAILED)
    return FAILED;
  item->type = ITEM_KIND_LABEL;
  item->value = 0;
  set_item_string(item, name);
  st.contains_label = true;
  return SUCCEEDED;
}

// Characters that end no name, change no brace depth and open no call or
// size suffix, whatever the depth: a run of them is copied in one tight loop.
struct simple_name_table {
  bool simple[256];
  constexpr simple_name_table() : simple() {
    for (int c = 0; c < 256; c++)
      simple[c] = true;
    // This list must cover every character that ends_name tests, plus both braces and "(". If one
    // were missing, the fast loop in read_name would run past it.
    for (char c : {'\0', '\n', ' ', '\t', '!', '#', '&', '(', ')', '*', '+', ',',
                   '-',  '.',  '/', '<',  '=', '>', ']', '^', '|', '~', '{', '}'})
      simple[static_cast<unsigned char>(c)] = false;
  }
};
constexpr simple_name_table simple_name_characters;

// Whether the name at the cursor reaches a "(" before it ends: a call.
bool name_is_call(parse_state &st) {
  int brace_depth = 0;
  const char *q = st.p;
  do {
    char c = ch(st, q);
    if (c == '{')
      brace_depth++;
    else if (c == '}' && brace_depth > 0)
      brace_depth--;
    q++;
    if (brace_depth == 0 && ch(st, q) == '(')
      return true;
  } while (!ends_name(st, q, brace_depth));
  return false;
}

// Collects the name and leaves by one of two ways: a "(" outside braces hands it to
// read_function_call, otherwise finish_plain_name resolves it. Braces are counted so that "{" and
// "}" can enclose characters that would normally end the name.
int read_name(parse_state &st) {
  char name[MAX_NAME_LENGTH + 1];
  int32_t length = 0;
  int brace_depth = 0;
  const char *q = st.p;
  // The first character always belongs to the name, so that reading moves on.
  do {
    char c = ch(st, q);
    if (length >= MAX_NAME_LENGTH) {
      report_error(error_type::INPUT_NUMBER,
                   "The label is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH in shared.h "
                   "and recompile ZEB.\n",
                   MAX_NAME_LENGTH);
      return FAILED;
    }
    if (c == '{')
      brace_depth++;
    else if (c == '}' && brace_depth > 0)
      brace_depth--;
    name[length++] = c;
    q++;
    // The limit is tested before the character is read, because this loop does not go through ch.
    // In a text without a limit the NUL stops it, as the table does not count NUL as simple.
    while (length < MAX_NAME_LENGTH && (st.limit == nullptr || q < st.limit) &&
           simple_name_characters.simple[static_cast<unsigned char>(*q)])
      name[length++] = *q++;
    if (brace_depth == 0 && ch(st, q) == '(') {
      name[length] = 0;
      return read_function_call(st, name, q);
    }
  } while (!ends_name(st, q, brace_depth));
  name[length] = 0;
  st.p = q;
  return finish_plain_name(st, name, length);
}

// ".#b" and friends: the previous operand alone becomes ( operand & mask ).
int apply_size_mask(parse_state &st, char letter) {
  if (!is_size_letter(letter)) {
    report_error(error_type::INPUT_NUMBER, "Unknown size hint '%c'.\n", letter);
    return FAILED;
  }
  // Indexed by the size hint: "b" keeps 8 bits, "w" 16 and "l" 24. For "d" the mask is -1, which
  // has all bits set.
  static const double masks[] = {0, 0xFF, 0xFFFF, 0xFFFFFF, -1.0};
  int hint = size_hint_of(letter);
  size_hint = hint;
  size_hint_origin = 1;
  int32_t last = st.count - 1;
  while (last >= 0 && st.infix[last].type == ITEM_KIND_DELETED)
    last--;
  if (last < 0 || !(is_operand(st.infix[last]) || is_operator(st.infix[last], OP_RIGHT_PARENTHESIS))) {
    report_error(error_type::STACK_CALCULATE, "Error in computation syntax.\n");
    return FAILED;
  }
  // A parenthesised operand is wrapped from its "(" on.
  int32_t first = last;
  // Walks back to the matching "(", so that "(a+b).#b" becomes ((a+b)&255). Counting the depth
  // skips inner pairs.
  if (is_operator(st.infix[last], OP_RIGHT_PARENTHESIS)) {
    int depth = 0;
    for (first = last; first >= 0; first--) {
      if (is_operator(st.infix[first], OP_RIGHT_PARENTHESIS))
        depth++;
      else if (is_operator(st.infix[first], OP_LEFT_PARENTHESIS) && --depth == 0)
        break;
    }
  }
  // Four items are added: two parentheses, the AND and the mask. Checking the room once is why the
  // results of new_operator and new_item are not tested below.
  if (st.count + 4 > MAX_INFIX_ITEMS) {
    report_error(error_type::STACK_CALCULATE,
                 "Out of stack space. Adjust MAX_STACK_CALCULATOR_ITEMS in defines.h and recompile ZEB!\n");
    return FAILED;
  }
  // Opens a gap in front of the operand for the "(". For "5+$1234.#b" the items become 5 + ( $1234
  // & 255 ), giving 5 + 52 = 57. Without the parentheses the AND, which binds more loosely than
  // "+", would mask the whole sum.
  std::memmove(&st.infix[first + 1], &st.infix[first], sizeof(stack_item) * (st.count - first));
  st.count++;
  stack_item &open = st.infix[first];
  open.type = ITEM_KIND_OPERATOR;
  open.value = OP_LEFT_PARENTHESIS;
  open.sign = 0;
  open.delta_mark = open.was_replaced = open.postfix_marked = 0;
  open.string = "";
  new_operator(st, OP_AND);
  stack_item *mask = new_item(st);
  mask->type = ITEM_KIND_VALUE;
  mask->value = masks[hint];
  mask->sign = 0;
  new_operator(st, OP_RIGHT_PARENTHESIS);
  return SUCCEEDED;
}

// The end-of-file marker the loader puts after every text: an expression
// must not read it as its next line, or the file would never end.
bool end_marker_follows(const parse_state &st, const char *line_break) {
  // Matches ".E" only when a blank, a line break or the end of the text follows, so a longer word
  // that starts with ".E" does not count.
  const char *next = line_break + 1;
  if (ch(st, next) != '.' || ch(st, next + 1) != 'E')
    return false;
  char after = ch(st, next + 2);
  return after == 0 || after == ' ' || after == '\t' || after == '\n';
}

// Operators after which a line break continues the expression.
bool continues_over_line_break(parse_state &st) {
  // At least two items are required and the operator must touch the line break. "a+" at the end of
  // a line continues, while a lone "+" or an operator followed by a blank does not.
  if (st.count < 2 || st.last_token_end != st.p || end_marker_follows(st, st.p))
    return false;
  stack_item *prev = &st.infix[st.count - 1];
  int code = op_code(*prev);
  return code >= 0 && code != OP_RIGHT_PARENTHESIS && code != OP_NOT && code != OP_BANK;
}

// Reads the infix items; st.p ends at the first character after the expression.
int tokenise(parse_state &st) {
  for (;;) {
    char c = ch(st, st.p);
    if (c == 0)
      return SUCCEEDED;
    if (c == '\n') {
      if (!continues_over_line_break(st))
        return SUCCEEDED;
      // The operator stays the last token: a second line break (an empty
      // line) ends the expression.
      st.p++;
      // The line break is consumed inside the expression, so the line count has to be advanced
      // here.
      count_line_break();
      continue;
    }
    if (is_blank(c)) {
      st.p++;
      continue;
    }
    if (c == ',' || c == ']' || c == '}')
      return SUCCEEDED;
    if (c == ')') {
      // With no "(" open, the ")" is left unread for the caller.
      if (st.open_parentheses == 0)
        return SUCCEEDED;
      if (new_operator(st, OP_RIGHT_PARENTHESIS) == nullptr)
        return FAILED;
      st.open_parentheses--;
      st.p++;
      st.last_token_end = st.p;
      continue;
    }
    if (c == '(') {
      stack_item *prev = previous_item(st);
      if (st.p == st.last_token_end && prev != nullptr && is_operator(*prev, OP_RIGHT_PARENTHESIS))
        return SUCCEEDED;
      // "x (1)", "(1) (2)": no operator joins them, so the "(" starts the
      // next operand of the line.
      if (previous_is_operand_or_close(st))
        return SUCCEEDED;
      if (new_operator(st, OP_LEFT_PARENTHESIS) == nullptr)
        return FAILED;
      st.open_parentheses++;
      st.p++;
      st.last_token_end = st.p;
      continue;
    }

    int code = -1;
    int token_length = 0;
    // Most tokens are operands, + or -: none of them starts a table entry.
    if (starts_operator_token(c)) {
      for (const operator_token &op : operator_tokens) {
        int k = 0;
        while (op.text[k] != 0 && ch(st, st.p + k) == op.text[k])
          k++;
        if (op.text[k] == 0) {
          code = op.code;
          token_length = k;
          break;
        }
      }
    }
    if (code < 0 && (c == '<' || c == '>')) {
      bool comparison = previous_is_operand_or_close(st);
      // "a<b" has an operand on the left and is a comparison; "<a" and "a+<b" have none there and
      // take the low byte.
      code = c == '<' ? (comparison ? OP_LESS : OP_LOW_BYTE) : (comparison ? OP_GREATER : OP_HIGH_BYTE);
      token_length = 1;
    }
    if (code == OP_MODULO && st.count == 0) {
      report_error(error_type::STACK_CALCULATE, "Syntax error. Invalid use of modulo.\n");
      return FAILED;
    }
    if (code < 0 && (c == '-' || c == '+')) {
      int run = 1;
      while (ch(st, st.p + run) == c)
        run++;
      char after_two = ch(st, st.p + 2);
      // Two or more equal signs form an anonymous label. For "-" the third character decides:
      // "5--3" has a digit there and is read as 5 - (-3) = 8, while "--" before a blank is a
      // label. A run of "+" has no such exception.
      bool anonymous =
          c == '-' ? run >= 2 && !(is_letter(after_two) || is_digit(after_two) || after_two == '_') : run >= 2;
      if (!anonymous) {
        code = c == '-' ? OP_SUBTRACT : OP_ADD;
        token_length = 1;
      } else {
        // Caps the run to fit run_text. Characters beyond the 32nd stay in the text and are read
        // as the next token.
        if (run > MAX_ANONYMOUS_RUN)
          run = MAX_ANONYMOUS_RUN;
        stack_item *item = new_item(st);
        if (item == nullptr)
          return FAILED;
        item->type = ITEM_KIND_LABEL;
        item->value = 0;
        item->sign = 0;
        char run_text[MAX_ANONYMOUS_RUN + 1];
        std::memset(run_text, c, run);
        set_item_string(item, run_text, run);
        st.contains_label = true;
        st.p += run;
        st.last_token_end = st.p;
        continue;
      }
    }
    if (code >= 0) {
      if (new_operator(st, code) == nullptr)
        return FAILED;
      st.p += token_length;
      st.last_token_end = st.p;
      continue;
    }

    if (c == '\\' && ch(st, st.p + 1) == '@') {
      macro_argument_view view;
      if (macro_depth <= 0 || get_macro_argument(0, &view) == FAILED) {
        report_error(error_type::INPUT_NUMBER, "\"\\@\" cannot be used here as we are not inside a .MACRO.\n");
        return FAILED;
      }
      stack_item *item = new_item(st);
      if (item == nullptr)
        return FAILED;
      item->type = ITEM_KIND_VALUE;
      item->value = view.invocation_number - 1;
      item->sign = 0;
      st.p += 2;
      st.last_token_end = st.p;
      continue;
    }
    // Must come before the starts_size_suffix test, which accepts ".#" too but would make the code
    // below skip two characters instead of three and take the hint from "#".
    if (c == '.' && ch(st, st.p + 1) == '#') {
      if (apply_size_mask(st, ch(st, st.p + 2)) == FAILED)
        return FAILED;
      st.p += 3;
      st.last_token_end = st.p;
      continue;
    }
    if (starts_size_suffix(st, st.p)) {
      // A size hint adds no item. It goes into the global size_hint, where stack_calculate and the
      // callers can see it.
      size_hint = size_hint_of(ch(st, st.p + 1));
      size_hint_origin = 1;
      st.p += 2;
      st.last_token_end = st.p;
      continue;
    }

    bool starts_number = is_digit(c) || c == '$' || c == '%' || c == '\'';
    // Binary numbers and character constants do not end it: a new item.
    if (c != '%' && c != '\'' && directly_follows_operand(st))
      return SUCCEEDED;
    // Past the first item, an operand after a blank starts the next operand
    // or keyword of the line ("label+1 EXPORT", "BANK 2-1 KEEP"). Only the
    // first two items may form the two-operand list ("1 2") that the short
    // forms hand back to the caller.
    if (st.count >= 2 && previous_is_operand_or_close(st))
      return SUCCEEDED;
    // A call's result and an operand, or an operand and a call, are two
    // operands as well ("twice(x) 1", "x twice(x)", "x min(1,2)").
    if (st.count == 1 && previous_is_operand_or_close(st) &&
        (st.infix[0].type == ITEM_KIND_STACK || (!starts_number && c != '"' && name_is_call(st))))
      return SUCCEEDED;
    int result;
    if (starts_number) {
      stack_item *item = new_item(st);
      if (item == nullptr)
        return FAILED;
      result = read_number(st, item);
    } else if (c == '"') {
      stack_item *item = new_item(st);
      if (item == nullptr)
        return FAILED;
      result = read_string(st, item);
    } else {
      result = read_name(st);
    }
    if (result == FAILED)
      return FAILED;
    // Not reached by a blank or a line break, so last_token_end keeps pointing behind the last
    // real token.
    st.last_token_end = st.p;
  }
}

stack_item *next_live(parse_state &st, int32_t i) {
  for (int32_t k = i + 1; k < st.count; k++)
    if (st.infix[k].type != ITEM_KIND_DELETED)
      return &st.infix[k];
  return nullptr;
}

void delete_item(stack_item *item) { item->type = ITEM_KIND_DELETED; }
void flip_sign(stack_item *item) { item->sign = item->sign == 1 ? 0 : 1; }

// Makes three passes over the infix items. The first resolves unary "-" and "+" and refuses
// misplaced operators, the second turns a "~" without a left operand into OP_NOT and applies signs
// to plain values, and the third marks label differences.
int fold_signs(parse_state &st) {
  // True while the current group has no operand yet, so a "-" or "+" is unary. An opening
  // parenthesis or a comparison starts a new group and sets it again.
  bool prefix = true;
  stack_item *previous = nullptr;
  for (int32_t i = 0; i < st.count; i++) {
    stack_item &item = st.infix[i];
    if (item.type == ITEM_KIND_DELETED)
      continue;
    if (item.postfix_marked) {
      prefix = false;
      previous = &item;
      continue;
    }
    int code = op_code(item);
    if (code < 0) {
      prefix = false;
      previous = &item;
      continue;
    }
    stack_item *next = next_live(st, i);
    // 5*-3, x+-y: the "-" becomes the operand's sign.
    if (code != OP_RIGHT_PARENTHESIS && next != nullptr && is_operator(*next, OP_SUBTRACT)) {
      stack_item *operand = next_live(st, static_cast<int32_t>(next - st.infix));
      if (operand != nullptr && is_signable(*operand) && !operand->postfix_marked) {
        delete_item(next);
        flip_sign(operand);
        next = operand;
      }
    }
    bool leading = previous == nullptr || is_operator(*previous, OP_LEFT_PARENTHESIS);
    // -abs(x), -<x: the function's result is negated.
    if (code == OP_SUBTRACT && leading && next != nullptr &&
        ((next->type == ITEM_KIND_OPERATOR && is_function_or_prefix_for_sign(op_code(*next))) ||
         next->type == ITEM_KIND_STACK)) {
      delete_item(&item);
      // The sign sits on the operator item itself, and to_postfix carries it along in
      // operator_signs.
      flip_sign(next);
      continue;
    }
    if (next != nullptr && next->type == ITEM_KIND_OPERATOR) {
      int next_code = op_code(*next);
      bool allowed = is_comparison_or_logical(code) || next_code == OP_NOT || is_prefix_operator(next_code) ||
                     is_parenthesis(code) || is_parenthesis(next_code);
      if (!allowed) {
        report_error(error_type::STACK_CALCULATE, "Error in computation syntax.\n");
        return FAILED;
      }
    }
    if (prefix && next != nullptr && (code == OP_SUBTRACT || code == OP_ADD)) {
      // The sign attaches to the operand before priorities are considered, so "-2^2" is read as
      // (-2)^2.
      if (is_signable(*next) && !next->postfix_marked) {
        delete_item(&item);
        if (code == OP_SUBTRACT)
          flip_sign(next);
        continue;
      }
      if (is_operator(*next, OP_LEFT_PARENTHESIS)) {
        if (code == OP_ADD) {
          delete_item(&item);
          continue;
        }
        // A parenthesised group has no single operand to carry the sign, so the "-" becomes a
        // unary operator: "-(1+2)" ends up as 1 2 + OP_NEGATE.
        item.value = OP_NEGATE;
      }
    }
    if (code == OP_RIGHT_PARENTHESIS)
      prefix = false;
    else if (code == OP_LEFT_PARENTHESIS || is_comparison_or_logical(code))
      prefix = true;
    previous = &item;
  }

  bool operand_seen = false;
  for (int32_t i = 0; i < st.count; i++) {
    stack_item &item = st.infix[i];
    if (item.type == ITEM_KIND_DELETED)
      continue;
    if (item.postfix_marked || is_operand(item)) {
      operand_seen = true;
    } else if (is_operator(item, OP_LEFT_PARENTHESIS)) {
      // A "(" begins a new group, so in "a*(~b)" the "~" counts as having no left operand although
      // "a" came before.
      operand_seen = false;
    } else if (is_operator(item, OP_XOR) && !operand_seen) {
      item.value = OP_NOT;
    }
    // Numbers absorb their sign now. Labels and other items keep the flag, because their value is
    // not known yet.
    if (item.type == ITEM_KIND_VALUE && item.sign == 1 && !item.postfix_marked) {
      item.value = -item.value;
      item.sign = 0;
    }
  }

  if (options.label_deltas_enabled != 1)
    return SUCCEEDED;
  for (int32_t i = 0; i < st.count; i++) {
    stack_item &first = st.infix[i];
    if (first.type != ITEM_KIND_LABEL || first.delta_mark == 2 || first.postfix_marked)
      continue;
    stack_item *minus = next_live(st, i);
    if (minus == nullptr || !is_operator(*minus, OP_SUBTRACT) || minus->postfix_marked)
      continue;
    stack_item *second = next_live(st, static_cast<int32_t>(minus - st.infix));
    if (second == nullptr || second->type != ITEM_KIND_LABEL || second->delta_mark == 2 || second->postfix_marked)
      continue;
    // Marks both labels of a "label - label" pair, provided neither has delta_mark 2 already.
    first.delta_mark = 1;
    second->delta_mark = 1;
    // Continues behind the second label, so in "a-b-c" only a and b form a pair and b is not used
    // twice.
    i = static_cast<int32_t>(second - st.infix);
  }
  return SUCCEEDED;
}

// Operands go straight to the output while operators wait on a small stack until one of equal or
// lower priority, a ")" or the end arrives. "2+3*4" gives 2 3 4 * +, because "*" (100) does not
// release the waiting "+" (90). The infix limit keeps both fixed arrays large enough, as an item
// pushes at most one entry.
int to_postfix(parse_state &st, stack_item *postfix, int32_t *postfix_count) {
  int operator_codes[MAX_STACK_CALCULATOR_ITEMS];
  uint8_t operator_signs[MAX_STACK_CALCULATOR_ITEMS];
  int depth = 0;
  int32_t out = 0;
  auto emit_operator = [&](int code, uint8_t sign) {
    stack_item &item = postfix[out++];
    item.type = ITEM_KIND_OPERATOR;
    item.value = code;
    item.sign = sign;
    item.delta_mark = 0;
    item.was_replaced = 0;
    item.postfix_marked = 1;
    item.string = "";
  };
  for (int32_t i = 0; i < st.count; i++) {
    const stack_item &item = st.infix[i];
    if (item.type == ITEM_KIND_DELETED)
      continue;
    bool parenthesis = item.type == ITEM_KIND_OPERATOR && is_parenthesis(op_code(item));
    if (is_operand(item) || (item.postfix_marked && !(parenthesis && is_wrapping_parenthesis(item)))) {
      copy_stack_item(&postfix[out], item);
      postfix[out++].postfix_marked = 1;
      continue;
    }
    int code = op_code(item);
    if (code == OP_LEFT_PARENTHESIS) {
      operator_codes[depth] = code;
      operator_signs[depth++] = 0;
      continue;
    }
    if (code == OP_RIGHT_PARENTHESIS) {
      // Releases the operators back to the matching "(", which is then dropped. Parentheses do not
      // reach the postfix list.
      while (depth > 0 && operator_codes[depth - 1] != OP_LEFT_PARENTHESIS) {
        depth--;
        emit_operator(operator_codes[depth], operator_signs[depth]);
      }
      if (depth > 0)
        depth--;
      continue;
    }
    if (code < 0) {
      report_error(error_type::STACK_CALCULATE,
                   "Unhandled stack item type '%d' in _stack_calculate()! Please submit a bug report!\n", item.type);
      return FAILED;
    }
    // A prefix operator has no left operand, so nothing before it is complete.
    if (!is_prefix_operator(code)) {
      int priority = _get_op_priority(code);
      while (depth > 0 && operator_codes[depth - 1] != OP_LEFT_PARENTHESIS &&
             _get_op_priority(operator_codes[depth - 1]) >= priority) {
        depth--;
        emit_operator(operator_codes[depth], operator_signs[depth]);
      }
    }
    operator_codes[depth] = code;
    operator_signs[depth++] = item.sign;
  }
  while (depth > 0) {
    depth--;
    if (operator_codes[depth] != OP_LEFT_PARENTHESIS)
      emit_operator(operator_codes[depth], operator_signs[depth]);
  }
  *postfix_count = out;
  return SUCCEEDED;
}

void hand_back_text(const char *text) {
  std::strcpy(label_text, text);
  string_size = static_cast<int32_t>(std::strlen(label_text));
}

int hand_back_label(const char *name) {
  hand_back_text(name);
  replace_label_placeholder(label_text);
  // Measured again because replacing the placeholder can change the length that hand_back_text
  // recorded.
  string_size = static_cast<int32_t>(std::strlen(label_text));
  return CALC_RESULT_LABEL;
}

int compute_now(stack_item *postfix, int32_t count, int32_t *value) {
  // The counter must be zero before a new calculation starts. As on the other exits from this
  // method, the converted items are restored before returning.
  if (s_delta_counter != 0) {
    report_error(error_type::STACK_CALCULATE,
                 "s_delta_counter == %d != 0! Internal error. Please submit a bug report!\n", s_delta_counter);
    restore_converted_stack_items();
    return FAILED;
  }
  // A throwaway stack on the local frame, not registered. It borrows the postfix array, which
  // belongs to the pool and must not be freed through it.
  stack temporary;
  std::memset(&temporary, 0, sizeof(temporary));
  temporary.id = temporary.new_id = UNSET_MARKER;
  temporary.type = 3;
  current_source_position(&temporary.file_id, &temporary.line_number);
  temporary.stack_items = postfix;
  temporary.item_count = count;
  double result = 0;
  if (compute_stack(&temporary, count, &result) == FAILED) {
    restore_converted_stack_items();
    return FAILED;
  }
  number_double = result;
  restore_converted_stack_items();
  // The caller gets both forms: the double in number_double and the 32-bit integer in number_value
  // and *value. The return code says which one is meant.
  number_value = double_to_int32(result);
  *value = number_value;
  return float_results_wanted ? NUMBER_FLOAT : SUCCEEDED;
}

int store_stack(stack_item *postfix, int32_t count) {
  // Runs before the items are tested or copied, since a resolve_items call that did not allow an
  // immediate result may have come just before.
  restore_converted_stack_items();
  // Catches a single item that short_form could not recognise, such as "(label)": it has three
  // infix items, but one is left once the parentheses are gone.
  if (count == 1 && postfix[0].sign == 0 && postfix[0].type == ITEM_KIND_STRING) {
    hand_back_text(postfix[0].string);
    return CALC_RESULT_STRING;
  }
  if (count == 1 && postfix[0].sign == 0 && postfix[0].type == ITEM_KIND_LABEL)
    return hand_back_label(postfix[0].string);

  // One comparison or logical operator anywhere permits strings throughout the calculation, so the
  // whole list is scanned before the items are checked.
  bool comparison = false;
  for (int32_t i = 0; i < count; i++)
    if (postfix[i].type == ITEM_KIND_OPERATOR && is_comparison_or_logical(op_code(postfix[i])))
      comparison = true;
  stack *s = stack_new(count);
  if (s == nullptr)
    return FAILED;
  for (int32_t i = 0; i < count; i++) {
    const stack_item &item = postfix[i];
    switch (item.type) {
      case ITEM_KIND_STRING: {
        // In postfix order an operand stands directly before its unary operator, so looking one
        // item ahead shows whether the string names a slot.
        bool names_slot =
            i + 1 < count && (is_operator(postfix[i + 1], OP_SLOTBASE) || is_operator(postfix[i + 1], OP_SLOTADDRESS));
        if (!comparison && !names_slot) {
          report_error(error_type::STACK_CALCULATE, "String \"%s\" inside a calculation doesn't make sense.\n",
                       item.string);
          stack_delete(s);
          return FAILED;
        }
        break;
      }
      case ITEM_KIND_VALUE:
      case ITEM_KIND_OPERATOR:
      case ITEM_KIND_LABEL:
      case ITEM_KIND_STACK:
      case ITEM_KIND_STATE_QUERY:
        break;
      default:
        report_error(error_type::STACK_CALCULATE,
                     "Unhandled stack item type '%d' in _stack_calculate()! Please submit a bug report!\n", item.type);
        stack_delete(s);
        return FAILED;
    }
    // Copied because the postfix array returns to the pool and will be overwritten by a later
    // call. The mark is cleared, as it only guides fold_signs and to_postfix.
    copy_stack_item(&s->stack_items[i], item);
    s->stack_items[i].postfix_marked = 0;
  }
  current_source_position(&s->file_id, &s->line_number);
  s->position = 0;
  s->in_function_body = in_function_body != 0 ? 1 : 0;
  // Until registration succeeds the stack belongs to this method, which is why the failure paths
  // delete it.
  if (stack_register(s) == FAILED) {
    stack_delete(s);
    return FAILED;
  }
  return NUMBER_STACK;
}

// The short forms of one or two items; 0 when the expression goes on.
int short_form(parse_state &st, int32_t *value) {
  stack_item &first = st.infix[0];
  if (st.count == 1) {
    if (first.type == ITEM_KIND_VALUE) {
      number_double = first.value;
      number_value = double_to_int32(first.value);
      *value = number_value;
      return float_results_wanted ? NUMBER_FLOAT : SUCCEEDED;
    }
    // A number is settled in both modes above, but with mode 1 everything else must go through the
    // full calculation.
    if (st.mode != 0 || first.type == ITEM_KIND_STATE_QUERY)
      return 0;
    if (first.type == ITEM_KIND_STACK && first.sign == 0) {
      last_stack_id = double_to_int32(first.value);
      return NUMBER_STACK;
    }
    // Only a label finished by a built-in is handed back here. A plain one falls through to
    // CALC_POSTPONED, which leaves the cursor alone so that the caller can read the name itself.
    if (first.type == ITEM_KIND_LABEL && first.sign == 0 && st.label_from_builtin == 0)
      return hand_back_label(first.string);
    if (first.type == ITEM_KIND_STRING && first.sign == 0) {
      hand_back_text(first.string);
      return CALC_RESULT_STRING;
    }
    return CALC_POSTPONED;
  }
  const stack_item &second = st.infix[1];
  bool first_operand =
      first.type == ITEM_KIND_VALUE || first.type == ITEM_KIND_LABEL || first.type == ITEM_KIND_STATE_QUERY;
  bool second_operand = second.type == ITEM_KIND_VALUE || second.type == ITEM_KIND_LABEL ||
                        second.type == ITEM_KIND_STATE_QUERY || is_operator(second, OP_RIGHT_PARENTHESIS);
  // Two operands side by side, as in "1 2", are a list and not a calculation, so the caller has to
  // read them.
  if (first_operand && second_operand)
    return CALC_POSTPONED;
  // Drops the "+" of a leading "+-", so that in "+-(x)" fold_signs finds a leading "-" rather than
  // two adjacent operators.
  if (st.count >= 3 && is_operator(first, OP_ADD) && is_operator(second, OP_SUBTRACT))
    delete_item(&first);
  return 0;
}

int stack_calculate(const char *text, int32_t *value, int32_t *cursor, int mode, stack_item *infix,
                    stack_item *postfix) {
  parse_state st;
  st.text = text;
  // Decides by address whether the text is part of the loaded source. If so, reading stops at the
  // end of the source; otherwise the text is taken as a NUL-terminated copy.
  bool in_source = source_text != nullptr && text >= source_text && text <= source_text + source_size;
  st.limit = in_source ? source_text + source_size : nullptr;
  st.p = text;
  st.mode = mode;
  st.infix = infix;
  st.count = 0;
  st.open_parentheses = 0;
  st.last_token_end = nullptr;
  st.contains_label = false;
  st.label_from_builtin = -1;

  if (tokenise(st) == FAILED)
    return FAILED;
  for (int32_t i = 0; i < st.count; i++) {
    if (st.infix[i].type == ITEM_MARKER) {
      console_print(0, "d = 0x123456! Internal error! Please submit a bug report!\n");
      return FAILED;
    }
  }
  if (st.count == 0) {
    report_error(error_type::STACK_CALCULATE, "Expected a calculation, label or a value, but got nothing!\n");
    return FAILED;
  }
  if (st.open_parentheses != 0) {
    report_error(error_type::STACK_CALCULATE, "Unbalanced parentheses.\n");
    return FAILED;
  }
  // An explicit size hint wins. The default applies only when a label was read and no hint is set,
  // and 2 is the same hint that ".w" gives.
  if (st.contains_label && size_hint == 0 && options.default_label_hint == 2) {
    size_hint = 2;
    size_hint_origin = 1;
  }

  // Ends at the character that stopped tokenise, which stays unread for the caller. The cursor is
  // advanced by this amount on success, and is left alone on failure or postponement.
  int32_t consumed = static_cast<int32_t>(st.p - text);
  int result = short_form(st, value);
  if (result == CALC_POSTPONED)
    return CALC_POSTPONED;
  if (result != 0) {
    *cursor += consumed;
    return result;
  }

  if (fold_signs(st) == FAILED)
    return FAILED;
  int32_t postfix_count = 0;
  if (to_postfix(st, postfix, &postfix_count) == FAILED)
    return FAILED;

  // The order of the tests matters: resolve_items is not called at all while calculation is held
  // back, and then the items are stored for later.
  if ((can_calculate_now == 1 || mode == 1) && resolve_items(postfix, postfix_count) == 1)
    result = compute_now(postfix, postfix_count, value);
  else
    result = store_stack(postfix, postfix_count);
  if (result != FAILED)
    *cursor += consumed;
  return result;
}

}  // namespace

// Searches the table from the start up to the 999 pair. An unknown code is reported and gets 0,
// which is lower than the priorities listed, so the other operators bind tighter.
int _get_op_priority(int op) {
  for (int i = 0; op_priorities[i][0] != 999; i++)
    if (op_priorities[i][0] == op)
      return op_priorities[i][1];
  console_print(0, "_get_op_priority(): No priority for OP %d! Please submit a bug report\n", op);
  return 0;
}

int STACK_CALCULATE(const char *text, int32_t *value, int32_t *cursor, int mode) {
  if (arrays_in_use + 2 > ARRAY_POOL_SIZE) {
    report_error(error_type::STACK_CALCULATE,
                 "STACK_CALCULATE: Out of struct stack_item arrays. Please submit a bug report!\n");
    return FAILED;
  }
  for (int k = arrays_in_use; k < arrays_in_use + 2; k++) {
    // An array is allocated the first time this nesting depth is reached. If the second allocation
    // fails, the first stays in the pool for later use and arrays_in_use is unchanged.
    if (array_pool[k] == nullptr)
      array_pool[k] = static_cast<stack_item *>(std::calloc(MAX_STACK_CALCULATOR_ITEMS, sizeof(stack_item)));
    if (array_pool[k] == nullptr) {
      report_error(error_type::STACK_CALCULATE,
                   "STACK_CALCULATE: Out of struct stack_item arrays. Please submit a bug report!\n");
      return FAILED;
    }
  }
  stack_item *infix = array_pool[arrays_in_use];
  stack_item *postfix = array_pool[arrays_in_use + 1];
  // Raised before the parser runs, because a function argument may call STACK_CALCULATE again and
  // must not get the same arrays. The inner method returns to this point on failure as well, so
  // the pair is given back either way.
  arrays_in_use += 2;
  int result = stack_calculate(text, value, cursor, mode, infix, postfix);
  arrays_in_use -= 2;
  return result;
}

// Must not run while an expression is being read, as the calls in progress still use these arrays.
// Resetting the pointers lets a later STACK_CALCULATE allocate them again.
void free_expression_arrays() {
  for (stack_item *&array : array_pool) {
    std::free(array);
    array = nullptr;
  }
}
