// The built-in functions of the expression language: the parser hands over
// as soon as a name equals a built-in name followed by "(", and the reader of
// that function reads the arguments and the closing ")" from source_cursor.
// It leaves a finished item (a value, a string or a label), or an operator
// item followed by its argument items for the evaluator.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// Selects the reader in read_function. Functions with the same argument shape share a reader, and
// the row's code tells them apart there.
enum reader_kind {
  READ_OPERANDS,     // one to three operands behind an operator item
  READ_BANK_LIKE,    // bank/slot/base/bankbyte: the current value, or an operand
  READ_ORG,          // org/orga: the address phase 1 has counted
  READ_STATE_QUERY,  // accu/index/align/adl
  READ_ASC,
  READ_RANDOM,
  READ_IS,
  READ_GET,
  READ_DEFINED,
  READ_EXISTS,
  READ_TEXT_QUERY,  // blank/tcount/match/xmatch/definedmacro/definedfunction
  READ_SUBSTRING,
  READ_SLICE,  // mid/left/right
};

// Sub-kinds of the text queries and of the slices.
enum text_query { QUERY_BLANK, QUERY_TCOUNT, QUERY_MATCH, QUERY_XMATCH, QUERY_DEFINEDMACRO, QUERY_DEFINEDFUNCTION };
enum slice_kind { SLICE_MID, SLICE_LEFT, SLICE_RIGHT };

// One built-in function. The row's index is the function number that find_builtin_function returns
// and read_builtin_function takes.
struct builtin_row {
  const char *name;  // lower case
  reader_kind kind;
  // The meaning depends on kind: an operator for READ_OPERANDS and READ_BANK_LIKE, a STATE_QUERY_
  // value, a text_query or a slice_kind. For READ_ORG, 1 stands for orga() and 0 for org().
  int code;             // operator code, state query, text query or slice kind
  int operands;         // READ_OPERANDS only
  const char *display;  // how messages show the call
};

// Names are compared whole, so rows such as "org" and "orga" or "log" and "log10" may stand in any
// order. The operand count must agree with the operator, since it decides how many items follow
// it.
const builtin_row builtin_rows[] = {
    {"abs", READ_OPERANDS, OP_ABS, 1, "abs(a)"},
    {"cos", READ_OPERANDS, OP_COS, 1, "cos(a)"},
    {"sin", READ_OPERANDS, OP_SIN, 1, "sin(a)"},
    {"tan", READ_OPERANDS, OP_TAN, 1, "tan(a)"},
    {"log", READ_OPERANDS, OP_LOG, 1, "log(a)"},
    {"log10", READ_OPERANDS, OP_LOG10, 1, "log10(a)"},
    {"cosh", READ_OPERANDS, OP_COSH, 1, "cosh(a)"},
    {"sinh", READ_OPERANDS, OP_SINH, 1, "sinh(a)"},
    {"tanh", READ_OPERANDS, OP_TANH, 1, "tanh(a)"},
    {"acos", READ_OPERANDS, OP_ACOS, 1, "acos(a)"},
    {"asin", READ_OPERANDS, OP_ASIN, 1, "asin(a)"},
    {"atan", READ_OPERANDS, OP_ATAN, 1, "atan(a)"},
    {"sign", READ_OPERANDS, OP_SIGN, 1, "sign(a)"},
    {"round", READ_OPERANDS, OP_ROUND, 1, "round(a)"},
    {"ceil", READ_OPERANDS, OP_CEIL, 1, "ceil(a)"},
    {"floor", READ_OPERANDS, OP_FLOOR, 1, "floor(a)"},
    {"sqrt", READ_OPERANDS, OP_SQRT, 1, "sqrt(a)"},
    {"lobyte", READ_OPERANDS, OP_LOW_BYTE, 1, "lobyte(a)"},
    {"hibyte", READ_OPERANDS, OP_HIGH_BYTE, 1, "hibyte(a)"},
    {"loword", READ_OPERANDS, OP_LOW_WORD, 1, "loword(a)"},
    {"hiword", READ_OPERANDS, OP_HIGH_WORD, 1, "hiword(a)"},
    {"paword", READ_OPERANDS, OP_PAWORD, 1, "paword(a)"},
    {"slotbase", READ_OPERANDS, OP_SLOTBASE, 1, "slotbase(a)"},
    {"min", READ_OPERANDS, OP_MIN, 2, "min(a,b)"},
    {"max", READ_OPERANDS, OP_MAX, 2, "max(a,b)"},
    {"pow", READ_OPERANDS, OP_POW, 2, "pow(a,b)"},
    {"atan2", READ_OPERANDS, OP_ATAN2, 2, "atan2(a,b)"},
    {"slotaddress", READ_OPERANDS, OP_SLOTADDRESS, 2, "slotaddress(a,b)"},
    {"clamp", READ_OPERANDS, OP_CLAMP, 3, "clamp(v,min,max)"},
    {"bank", READ_BANK_LIKE, OP_BANK, 1, "bank(a)"},
    {"slot", READ_BANK_LIKE, OP_SLOT, 1, "slot(a)"},
    {"base", READ_BANK_LIKE, OP_BASE, 1, "base(a)"},
    {"bankbyte", READ_BANK_LIKE, OP_BANK_BYTE, 1, "bankbyte(a)"},
    {"orga", READ_ORG, 1, 0, "orga()"},
    {"org", READ_ORG, 0, 0, "org()"},
    {"accu", READ_STATE_QUERY, STATE_QUERY_ACCU, 0, "accu()"},
    {"index", READ_STATE_QUERY, STATE_QUERY_INDEX, 0, "index()"},
    {"align", READ_STATE_QUERY, STATE_QUERY_ALIGN, 0, "align()"},
    {"adl", READ_STATE_QUERY, STATE_QUERY_ADL, 0, "adl()"},
    {"asc", READ_ASC, 0, 0, "asc(?)"},
    {"random", READ_RANDOM, 0, 0, "random(?,?)"},
    {"is", READ_IS, 0, 0, "is(?)"},
    {"get", READ_GET, 0, 0, "get(?)"},
    {"defined", READ_DEFINED, 0, 0, "defined(?)"},
    {"exists", READ_EXISTS, 0, 0, "exists(?)"},
    {"blank", READ_TEXT_QUERY, QUERY_BLANK, 0, "blank(?)"},
    {"tcount", READ_TEXT_QUERY, QUERY_TCOUNT, 0, "tcount(?)"},
    {"match", READ_TEXT_QUERY, QUERY_MATCH, 0, "match(?,?)"},
    {"xmatch", READ_TEXT_QUERY, QUERY_XMATCH, 0, "xmatch(?,?)"},
    {"definedmacro", READ_TEXT_QUERY, QUERY_DEFINEDMACRO, 0, "definedmacro(?)"},
    {"definedfunction", READ_TEXT_QUERY, QUERY_DEFINEDFUNCTION, 0, "definedfunction(?)"},
    {"substring", READ_SUBSTRING, 0, 0, "substring(?)"},
    {"mid", READ_SLICE, SLICE_MID, 0, "mid(start,len,s)"},
    {"left", READ_SLICE, SLICE_LEFT, 0, "left/right(len,s)"},
    {"right", READ_SLICE, SLICE_RIGHT, 0, "left/right(len,s)"},
};
constexpr int BUILTIN_COUNT = static_cast<int>(sizeof(builtin_rows) / sizeof(builtin_rows[0]));

// The names a user function may not take (the state queries, slotbase and
// slotaddress are not among them, but the parser always reads them as
// built-ins).
const char *const reserved_function_names[] = {
    "asc",    "min",    "max",    "random", "defined", "definedmacro", "definedfunction",
    "exists", "blank",  "match",  "xmatch", "left",    "mid",          "right",
    "tcount", "lobyte", "hibyte", "loword", "hiword",  "paword",       "bankbyte",
    "bank",   "base",   "slot",   "round",  "ceil",    "floor",        "sqrt",
    "cos",    "sin",    "tan",    "acos",   "asin",    "atan",         "atan2",
    "cosh",   "sinh",   "tanh",   "log",    "log10",   "pow",          "clamp",
    "sign",   "is",     "get",    "org",    "orga",    "substring",    "abs",
};

// Indexed by a section's kind, so the order has to follow the SECTION_ constants up to
// SECTION_SEMISUPERFREE. read_get checks that range before it looks a name up.
const char *const section_type_names[] = {
    "FREE",      "FORCE",       "OVERWRITE", "HEADER",       "SEMIFREE",        "ABSOLUTE",      "RAM_FREE",
    "SUPERFREE", "SEMISUBFREE", "RAM_FORCE", "RAM_SEMIFREE", "RAM_SEMISUBFREE", "SEMISUPERFREE",
};

// The program text at index; NUL past either end.
char at(int32_t index) {
  // The unsigned cast covers both ends with one comparison: index -1 becomes 4294967295, which is
  // not below any valid size.
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(source_size) ? source_text[index] : '\0';
}
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Stops at a line break, unlike skip_to_operand, so a closing parenthesis that is looked for after
// this has to stand on the same line.
void skip_blanks() {
  while (is_blank(at(source_cursor)))
    source_cursor++;
}

// Blanks, the comma and line breaks in front of an operand; each line
// break is counted.
void skip_to_operand() {
  // Lets the arguments of one call stand on several lines. Commas are skipped like blanks, however
  // many there are, so this does not check that exactly one separates two operands.
  for (;;) {
    char c = at(source_cursor);
    if (is_blank(c) || c == ',') {
      source_cursor++;
    } else if (c == '\n') {
      source_cursor++;
      count_line_break();
    } else {
      return;
    }
  }
}

// The closing ")" after the last argument.
int read_closing_parenthesis(const char *shown) {
  skip_blanks();
  if (at(source_cursor) != ')') {
    report_error(error_type::INPUT_NUMBER, "Malformed \"%s\" detected!\n", shown);
    return FAILED;
  }
  source_cursor++;
  return SUCCEEDED;
}

// One input_number call with the switches given, restored afterwards.
int read_operand(int32_t expects_calculations, int32_t floats) {
  // The switches are named objects so that they last until input_number has returned; as
  // temporaries they would end before the call.
  mode_switch calculations(&input_number_expects_calculations, expects_calculations);
  mode_switch fractions(&float_results_wanted, floats);
  return input_number();
}

// Where the items go: the parser's infix array.
struct item_sink {
  stack_item *items;
  int32_t *count;
  int32_t capacity;
};

// Has to be asked before append_item, which does not check for itself. clamp() needs 4 places:
// with 62 of 64 used, 62 + 4 is over 64 and the call is refused before anything is written.
bool has_room(const item_sink &sink, int needed) {
  if (*sink.count + needed > sink.capacity) {
    report_error(error_type::STACK_CALCULATE,
                 "Out of stack space. Adjust MAX_STACK_CALCULATOR_ITEMS in defines.h and recompile ZEB!\n");
    return false;
  }
  return true;
}

// The place may still hold an item of an earlier call that was rolled back, so the marks and the
// string are reset here and not left to the callers.
stack_item *append_item(item_sink &sink, int32_t type, double value) {
  stack_item *item = &sink.items[(*sink.count)++];
  item->type = type;
  item->sign = 0;
  item->delta_mark = 0;
  item->was_replaced = 0;
  item->postfix_marked = 0;
  item->value = value;
  item->string = "";
  return item;
}

// A longer text is cut to MAX_NAME_LENGTH without a message.
void set_item_text(stack_item *item, const char *text, size_t length) {
  if (length > static_cast<size_t>(MAX_NAME_LENGTH))
    length = MAX_NAME_LENGTH;
  set_item_string(item, text, length);
}

// The finished results.
int leave_value(item_sink &sink, double value) {
  // Used when the answer is known while reading: one plain value stands for the whole call and no
  // operator is left for the evaluator.
  if (!has_room(sink, 1))
    return FAILED;
  append_item(sink, ITEM_KIND_VALUE, value);
  return SUCCEEDED;
}

int leave_string(item_sink &sink, const char *text, size_t length) {
  if (!has_room(sink, 1))
    return FAILED;
  set_item_text(append_item(sink, ITEM_KIND_STRING, 0), text, length);
  return SUCCEEDED;
}

// An operand that input_number has read, as an item.
int append_operand(item_sink &sink, int result, int number, const char *shown) {
  // Expects the caller to have reserved the room. input_number hands its result over in shared
  // variables (number_value, number_double, label_text, last_stack_id), so this must run before
  // the next operand is read and overwrites them.
  switch (result) {
    case SUCCEEDED:
      append_item(sink, ITEM_KIND_VALUE, number_value);
      return SUCCEEDED;
    case NUMBER_FLOAT:
      append_item(sink, ITEM_KIND_VALUE, number_double);
      return SUCCEEDED;
    case NUMBER_LABEL: {
      // A function argument never forms a label-minus-label pair.
      stack_item *item = append_item(sink, ITEM_KIND_LABEL, 0);
      item->delta_mark = 2;
      set_item_text(item, label_text, std::strlen(label_text));
      return SUCCEEDED;
    }
    case NUMBER_STRING:
      set_item_text(append_item(sink, ITEM_KIND_STRING, 0), label_text, std::strlen(label_text));
      return SUCCEEDED;
    case NUMBER_STACK:
      // Only the number of the separate calculation is stored as the item's value.
      append_item(sink, ITEM_KIND_STACK, last_stack_id);
      return SUCCEEDED;
    default:
      report_error(error_type::STACK_CALCULATE, "Unhandled result type %d of argument %d in %s!\n", result, number,
                   shown);
      return FAILED;
  }
}

// abs(a) ... clamp(v,min,max): the operator item, then the operands.
int read_operands(item_sink &sink, const builtin_row &row) {
  // Room for the operator and its operands is reserved at once, so the loop below needs no check
  // of its own.
  if (!has_room(sink, row.operands + 1))
    return FAILED;
  // The operator goes in front of its operands: clamp(5,0,3) leaves four items, OP_CLAMP, 5, 0 and
  // 3.
  append_item(sink, ITEM_KIND_OPERATOR, row.code);
  for (int n = 1; n <= row.operands; n++) {
    skip_to_operand();
    // An early ")" is reported here for a function of one argument and for the second or third
    // argument of the others. When the first of several is missing, input_number meets the ")"
    // instead.
    if (at(source_cursor) == ')' && (n > 1 || row.operands == 1)) {
      report_error(error_type::STACK_CALCULATE, "%s is missing argument %d!\n", row.display, n);
      return FAILED;
    }
    int result = read_operand(1, 1);
    if (result == FAILED)
      return FAILED;
    if (append_operand(sink, result, n, row.display) == FAILED)
      return FAILED;
  }
  return read_closing_parenthesis(row.display);
}

// bank(), slot(), base(), bankbyte(): the current value; with an operand
// the operator, except that a condition asks the label map at once.
int read_bank_like(item_sink &sink, const builtin_row &row) {
  // Only "()" without a blank asks for the current value. "bank( )" goes on to the operand branch
  // and is reported there as missing its argument.
  if (at(source_cursor) == ')') {
    source_cursor++;
    // Inside an open section its own bank and slot count, not the current ones outside. A negative
    // base is taken as 0.
    int32_t bank = section_open ? sections_last->bank : current_bank;
    int32_t slot = section_open ? sections_last->slot : current_slot;
    int32_t base = current_base > 0 ? current_base : 0;
    switch (row.code) {
      case OP_BANK:
        return leave_value(sink, bank);
      case OP_SLOT:
        return leave_value(sink, slot);
      case OP_BASE:
        return leave_value(sink, base);
      default:
        // bankbyte() is the sum of both: bank 2 with base 128 gives 130.
        return leave_value(sink, bank + base);
    }
  }
  if (!has_room(sink, 2))
    return FAILED;
  // Remembered because a property that is known at once is written over the operator in the end.
  int32_t operator_index = *sink.count;
  append_item(sink, ITEM_KIND_OPERATOR, row.code);
  skip_to_operand();
  if (at(source_cursor) == ')') {
    report_error(error_type::STACK_CALCULATE, "%s is missing argument 1!\n", row.display);
    return FAILED;
  }
  // The label must stay a label: its bank is what is asked for.
  int result;
  {
    mode_switch lookup(&allow_label_address_lookup, 0);
    result = read_operand(1, 1);
  }
  if (result == FAILED || append_operand(sink, result, 1, row.display) == FAILED)
    return FAILED;
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  // Outside a condition, or when the operand is no label, the operator and its operand stay for
  // the evaluator. A condition needs its answer now, so a label is resolved below and the two
  // items shrink to one value.
  if (condition_mode != 1 || result != NUMBER_LABEL)
    return SUCCEEDED;
  // The label was appended last, so it is the top item; the closing parenthesis added none.
  stack_item *label = &sink.items[*sink.count - 1];
  // bankbyte() sets both the bank and the base wish, while the other three functions set just one.
  int want_bank = row.code == OP_BANK || row.code == OP_BANK_BYTE;
  int want_base = row.code == OP_BASE || row.code == OP_BANK_BYTE;
  int want_slot = row.code == OP_SLOT;
  if (find_label_property(label, want_bank, want_base, want_slot) == FAILED)
    return FAILED;
  // The value takes the operator's place.
  copy_stack_item(&sink.items[operator_index], *label);
  (*sink.count)--;
  return SUCCEEDED;
}

// org(), orga(): "org(" followed by anything but ")" is a user function.
int read_org(item_sink &sink, const builtin_row &row) {
  // This result makes read_builtin_function put the cursor and the item count back, so the caller
  // can try the name as a user function from the same place.
  if (at(source_cursor) != ')')
    return USER_FUNCTION_NOT_FOUND;
  source_cursor++;
  // Brings data_stream_parser_position up to date; the fields used below are valid only after it
  // has succeeded.
  if (data_stream_parser_parse() == FAILED)
    return FAILED;
  const data_stream_position &position = data_stream_parser_position;
  const section_record *section = position.section;
  // No section at all is accepted, as are the two kinds named here; for the other kinds the call
  // ends with the message below.
  if (section != nullptr && section->kind != SECTION_FORCE && section->kind != SECTION_OVERWRITE) {
    report_error(error_type::INPUT_NUMBER,
                 "ORG/ORGA at this point is known only outside .SECTIONs or inside FORCE and OVERWRITE .SECTIONs!\n");
    return FAILED;
  }
  double address = position.address;
  // orga() adds the start of the slot: address 0x10 in a slot starting at 0x4000 gives 0x4010,
  // where org() gives 0x10. A slot number outside the table adds nothing, which also keeps the
  // index within slots.
  if (row.code == 1) {
    int32_t slot = section != nullptr ? section->slot : position.slot;
    if (slot >= 0 && slot < MAX_SLOTS)
      address += slots[slot].start;
  }
  return leave_value(sink, address);
}

int read_state_query(item_sink &sink, const builtin_row &row) {
  skip_blanks();
  if (at(source_cursor) != ')') {
    report_error(error_type::INPUT_NUMBER, "%s() takes no arguments and requires a closing parenthesis.\n", row.name);
    return FAILED;
  }
  source_cursor++;
  double value = 0;
  // Asked even inside a function body, where the value is not used: a query that this assembler
  // does not answer fails at the definition and not first at a call.
  if (answer_state_query(row.code, &value) == FAILED)
    return FAILED;
  // A function body asks again at every call.
  if (in_function_body == 1) {
    if (!has_room(sink, 1))
      return FAILED;
    append_item(sink, ITEM_KIND_STATE_QUERY, row.code);
    return SUCCEEDED;
  }
  return leave_value(sink, value);
}

int read_asc(item_sink &sink, const builtin_row &row) {
  int result = read_operand(0, 0);
  if (result == FAILED)
    return FAILED;
  // The range also guards the index into ascii_table. Labels, strings, fractions and pending
  // calculations have other result codes and are refused by the first test.
  if (result != SUCCEEDED || number_value < 0 || number_value > 255) {
    report_error(error_type::INPUT_NUMBER, "asc() requires an immediate value between 0 and 255.\n");
    return FAILED;
  }
  int32_t n = number_value;
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  if (ascii_table_defined)
    return leave_value(sink, ascii_table[n]);
  // A missing table is only a warning: the character code itself becomes the value and the call
  // succeeds.
  report_error(error_type::WARNING, "No .ASCIITABLE defined. Using the default n->n -mapping.\n");
  return leave_value(sink, n);
}

int read_random(item_sink &sink, const builtin_row &row) {
  int result = read_operand(1, 0);
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::INPUT_NUMBER, "random() requires an immediate value for min.\n");
    return FAILED;
  }
  // Copied at once, because reading max overwrites number_value.
  int32_t min = number_value;
  result = read_operand(1, 0);
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::INPUT_NUMBER, "random() requires an immediate value for max.\n");
    return FAILED;
  }
  int32_t max = number_value;
  // The limits must differ: random(5,5) is an error.
  if (min >= max) {
    report_error(error_type::DIRECTIVE_ERROR, "random() needs that min < max.\n");
    return FAILED;
  }
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  // The number is drawn while the call is read and left as a finished value, so evaluating the
  // expression later does not draw again.
  return leave_value(sink, random_in_range(min, max));
}

// The quoted string of is() and get(), into text.
int read_quoted_argument(const char *name, const builtin_row &row, std::string *text) {
  // Only a quoted string is accepted: an unquoted word comes back as a label and gets the message.
  // The text is copied out of label_text before the reading goes on.
  int result = read_operand(0, 0);
  if (result == FAILED)
    return FAILED;
  if (result != NUMBER_STRING) {
    report_error(error_type::INPUT_NUMBER, "%s() requires a quoted string.\n", name);
    return FAILED;
  }
  text->assign(label_text);
  return read_closing_parenthesis(row.display);
}

int read_is(item_sink &sink, const builtin_row &row) {
  std::string text;
  if (read_quoted_argument("is", row, &text) == FAILED)
    return FAILED;
  // The only question is() knows, in upper or lower case; other strings are errors and do not
  // answer 0.
  if (compare_ignoring_case(text.c_str(), "insidesection") == 0)
    return leave_value(sink, section_open ? 1 : 0);
  report_error(error_type::INPUT_NUMBER, "Unknown string \"%s\" to \"is(?)\"!\n", text.c_str());
  return FAILED;
}

// The latest label, as a name of the expression: a value definition of
// that name gives its value, otherwise a label (with the namespace).
int leave_latest_label(item_sink &sink) {
  // No label yet: an empty string, never a label without a name.
  if (latest_label[0] == 0)
    return leave_string(sink, "", 0);
  if (!has_room(sink, 1))
    return FAILED;
  char name[MAX_NAME_LENGTH + 1];
  // The length is capped one below the array's size, so the terminating zero always has a place.
  size_t length = strnlen(latest_label, MAX_NAME_LENGTH);
  std::memcpy(name, latest_label, length);
  name[length] = 0;
  // The namespace is put on before the definition is looked up, so the lookup is made with the
  // full name.
  if (labels_get_namespace() == 1 && add_namespace_to_a_label(name, sizeof(name), 1) == FAILED)
    return FAILED;
  // Within a function body the definition is not consulted: its present value would be fixed in
  // the body, whereas the label item keeps the name.
  if (in_function_body == 0) {
    const definition *def = find_definition(name);
    if (def != nullptr && def->kind == DEFINITION_KIND_VALUE)
      return leave_value(sink, def->value);
  }
  stack_item *item = append_item(sink, ITEM_KIND_LABEL, 0);
  set_item_text(item, name, std::strlen(name));
  return SUCCEEDED;
}

int read_get(item_sink &sink, const builtin_row &row) {
  std::string text;
  if (read_quoted_argument("get", row, &text) == FAILED)
    return FAILED;
  const char *t = text.c_str();
  if (compare_ignoring_case(t, "label.latest") == 0)
    return leave_latest_label(sink);
  // The prefix is tested first so that sections_last is read only while a section is open. An
  // unknown name behind "section." matches none of the comparisons and reaches the message at the
  // end.
  bool about_section = text.size() >= 8 && compare_ignoring_case(text.substr(0, 8).c_str(), "section.") == 0;
  if (about_section && !section_open) {
    report_error(error_type::INPUT_NUMBER, "No .SECTION is open!\n");
    return FAILED;
  }
  if (about_section) {
    const section_record *s = sections_last;
    if (compare_ignoring_case(t, "section.priority") == 0)
      return leave_value(sink, s->priority);
    if (compare_ignoring_case(t, "section.offset") == 0)
      return leave_value(sink, s->offset);
    if (compare_ignoring_case(t, "section.alignment") == 0)
      return leave_value(sink, s->alignment);
    if (compare_ignoring_case(t, "section.name") == 0)
      return leave_string(sink, s->name.data(), s->name.size());
    if (compare_ignoring_case(t, "section.type") == 0) {
      // Keeps a kind without an entry from indexing past section_type_names.
      if (s->kind < 0 || s->kind > SECTION_SEMISUPERFREE) {
        report_error(error_type::INPUT_NUMBER, "Undefined .SECTION type %d -> please send a bug report!\n", s->kind);
        return FAILED;
      }
      const char *type = section_type_names[s->kind];
      return leave_string(sink, type, std::strlen(type));
    }
  }
  report_error(error_type::INPUT_NUMBER, "Unknown string \"%s\" to \"get(?)\"!\n", t);
  return FAILED;
}

int read_defined(item_sink &sink, const builtin_row &row) {
  // The name is fetched as plain text and not through read_operand, since the question is about
  // the name and not about its value.
  if (get_next_plain_string() == FAILED)
    return FAILED;
  if (label_text[0] == 0) {
    report_error(error_type::INPUT_NUMBER, "defined() requires a definition name string.\n");
    return FAILED;
  }
  bool defined = find_definition(label_text) != nullptr;
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  return leave_value(sink, defined ? 1 : 0);
}

int read_exists(item_sink &sink, const builtin_row &row) {
  int result = read_operand(0, 0);
  if (result == FAILED)
    return FAILED;
  // The file name may be quoted or a bare word, which arrives as a label.
  if (result != NUMBER_STRING && result != NUMBER_LABEL) {
    report_error(error_type::INPUT_NUMBER, "exists() requires a file name string.\n");
    return FAILED;
  }
  std::string name(label_text);
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  // Existence means that the file can be opened for reading under the name as given; the include
  // directories are not searched.
  FILE *file = std::fopen(name.c_str(), "rb");
  if (file != nullptr)
    std::fclose(file);
  return leave_value(sink, file != nullptr ? 1 : 0);
}

// A text argument: a label or a string gives its text, a number the
// characters it was written with.
int read_text_argument(const char *name, std::string *text) {
  // Blanks and commas are skipped before start is taken, because a number's text is later cut from
  // the source at start. Line breaks are not skipped here.
  for (char c = at(source_cursor); is_blank(c) || c == ','; c = at(++source_cursor)) {
  }
  int32_t start = source_cursor;
  int result = read_operand(0, 0);
  if (result == FAILED)
    return FAILED;
  switch (result) {
    case NUMBER_LABEL:
    case NUMBER_STRING:
      text->assign(label_text);
      return SUCCEEDED;
    case SUCCEEDED:
    case NUMBER_FLOAT: {
      // "\N" of a macro whose argument is a number written as text: that text.
      if (macro_depth > 0 && at(start) == '\\' && is_digit(at(start + 1))) {
        int32_t number = 0;
        // Collects the digits behind the backslash, so "\12" asks for argument 12 and not for
        // argument 1.
        for (int32_t k = start + 1; is_digit(at(k)); k++)
          number = number * 10 + (at(k) - '0');
        // If the argument has no text, control falls through and the characters of the source are
        // used instead.
        macro_argument_view view;
        if (get_macro_argument(number, &view) == SUCCEEDED && view.text != nullptr) {
          text->assign(view.text, static_cast<size_t>(view.text_length));
          return SUCCEEDED;
        }
      }
      // The cursor may have passed blanks behind the number; they are trimmed so that they do not
      // count as text. An argument written 007 gives the three characters "007" and not "7".
      int32_t end = source_cursor;
      while (end > start && is_blank(at(end - 1)))
        end--;
      text->assign(source_text + start, static_cast<size_t>(end - start));
      return SUCCEEDED;
    }
    default:
      report_error(error_type::INPUT_NUMBER, "%s() requires a string, label or immediate value.\n", name);
      return FAILED;
  }
}

// The tokens of tcount(), match() and xmatch().
struct text_token {
  int kind;  // 's' string, 'n' number, 'l' label, else the character (+256 for "x=")
  std::string text;
};

// A run takes digits, letters and these signs together, so "a.b_1" and "$ff" are one token each.
bool is_run_character(char c) { return is_letter(c) || is_digit(c) || c == '$' || c == '%' || c == '.' || c == '_'; }

// Splits a text without judging whether it is a valid expression. The text lda #$10,"x" gives five
// tokens: a label, "#", a number, "," and a string. White space only separates and makes no token.
std::vector<text_token> tokenise_text(const std::string &text) {
  std::vector<text_token> tokens;
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (is_white(c)) {
      i++;
      continue;
    }
    size_t start = i;
    int kind;
    if (c == '"') {
      // A quote behind a backslash does not end the string. A string that is never closed runs to
      // the end of the text and still counts as one token.
      for (i++; i < n && !(text[i] == '"' && text[i - 1] != '\\'); i++) {
      }
      if (i < n)
        i++;
      kind = 's';
    } else if (is_run_character(c)) {
      while (i < n && is_run_character(text[i]))
        i++;
      // The first character alone decides: "1abc" is a number and "a1" a label.
      kind = is_digit(c) || c == '$' || c == '%' ? 'n' : 'l';
    } else {
      i++;
      // The cast keeps the codes of characters above 127 positive and below 256, apart from the
      // two-character operators: "<" is 60 and "<=" is 316.
      kind = static_cast<unsigned char>(c);
      if ((c == '!' || c == '<' || c == '=' || c == '>') && i < n && text[i] == '=') {
        i++;
        kind += 256;
      }
    }
    size_t length = i - start;
    if (length > static_cast<size_t>(MAX_NAME_LENGTH))
      length = MAX_NAME_LENGTH;
    tokens.push_back(text_token{kind, text.substr(start, length)});
  }
  return tokens;
}

// match() compares the kinds in order, xmatch() the spelling too, including case. "a+1" and "b+2"
// match but do not xmatch. Two texts without tokens are equal.
bool tokens_match(const std::string &a, const std::string &b, bool exact) {
  std::vector<text_token> x = tokenise_text(a), y = tokenise_text(b);
  if (x.size() != y.size())
    return false;
  for (size_t k = 0; k < x.size(); k++)
    if (x[k].kind != y[k].kind || (exact && x[k].text != y[k].text))
      return false;
  return true;
}

bool macro_exists(const char *name) { return find_macro_by_name(name) != nullptr; }

// definedmacro() and definedfunction(): with the namespace, then, for a
// name with a ".", as written.
int defined_by_name(const std::string &name, bool macro, int *answer) {
  std::string qualified;
  if (name_in_current_namespace(name.c_str(), macro ? ".MACRO" : ".FUNCTION", &qualified) == FAILED)
    return FAILED;
  auto exists = [&](const char *n) { return macro ? macro_exists(n) : find_user_function(n) != nullptr; };
  *answer = exists(qualified.c_str()) || (name.find('.') != std::string::npos && exists(name.c_str()));
  return SUCCEEDED;
}

int read_text_query(item_sink &sink, const builtin_row &row) {
  std::string first, second;
  skip_blanks();
  // Only blank() may stand without an argument. Nothing is read then, first stays empty and the
  // answer is 1.
  bool empty_blank = row.code == QUERY_BLANK && at(source_cursor) == ')';
  if (!empty_blank && read_text_argument(row.name, &first) == FAILED)
    return FAILED;
  bool two = row.code == QUERY_MATCH || row.code == QUERY_XMATCH;
  if (two && read_text_argument(row.name, &second) == FAILED)
    return FAILED;
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  int answer = 0;
  switch (row.code) {
    case QUERY_BLANK: {
      size_t k = 0;
      while (k < first.size() && is_white(first[k]))
        k++;
      answer = k == first.size();
      break;
    }
    case QUERY_TCOUNT:
      // The one query here whose answer is a count and not 0 or 1, so it leaves its value
      // directly.
      return leave_value(sink, static_cast<double>(tokenise_text(first).size()));
    case QUERY_MATCH:
    case QUERY_XMATCH:
      answer = tokens_match(first, second, row.code == QUERY_XMATCH);
      break;
    default:
      // Both remaining queries come here; the flag chooses between macros and user functions.
      if (defined_by_name(first, row.code == QUERY_DEFINEDMACRO, &answer) == FAILED)
        return FAILED;
      break;
  }
  return leave_value(sink, answer);
}

// An integer that must be known now, read as a whole expression.
int read_known_integer(int32_t *value) {
  // Fractions are switched off, and value is written only for an immediate integer. The other
  // results go back to the caller, which returns on FAILED and reports the rest with its own
  // message.
  int result = read_operand(1, 0);
  if (result == SUCCEEDED)
    *value = number_value;
  return result;
}

int read_substring(item_sink &sink, const builtin_row &row) {
  int result = read_operand(0, 0);
  if (result == FAILED)
    return FAILED;
  if (result != NUMBER_STRING && result != NUMBER_LABEL) {
    report_error(error_type::INPUT_NUMBER, "substring() requires a string to operate on.\n");
    return FAILED;
  }
  // Copied because reading the index and the length may overwrite label_text.
  std::string text(label_text);
  int32_t index = 0, length = 0;
  result = read_known_integer(&index);
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::INPUT_NUMBER, "substring() requires index that can be solved right here.\n");
    return FAILED;
  }
  result = read_known_integer(&length);
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::INPUT_NUMBER, "substring() requires length that can be solved right here.\n");
    return FAILED;
  }
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  // Computed in 64 bits so that index + length cannot overflow before it is compared with the
  // size. For "hello" with index 1 and length 3 the end is 4, within the size of 5, and the result
  // is "ell". Index 5 with length 0 is still valid and gives an empty string.
  const int64_t size = static_cast<int64_t>(text.size());
  const int64_t end = static_cast<int64_t>(index) + length;
  if (index < 0 || index > size || end < index || end > size) {
    report_error(error_type::INPUT_NUMBER, "Index %d is outside string \"%s\"!\n",
                 index < 0 || index > size ? index : static_cast<int32_t>(end), text.c_str());
    return FAILED;
  }
  return leave_string(sink, text.data() + index, static_cast<size_t>(length));
}

int read_slice(item_sink &sink, const builtin_row &row) {
  int32_t start = 0, length = 0;
  // The numbers come before the string here, the reverse of substring(). Only mid() has a start to
  // read; the other two work theirs out from the length.
  if (row.code == SLICE_MID) {
    int result = read_known_integer(&start);
    if (result == FAILED)
      return FAILED;
    if (result != SUCCEEDED) {
      report_error(error_type::INPUT_NUMBER, "%s() requires a number that can be solved right here.\n", row.name);
      return FAILED;
    }
  }
  int result = read_known_integer(&length);
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::INPUT_NUMBER, "%s() requires a number that can be solved right here.\n", row.name);
    return FAILED;
  }
  std::string text;
  if (read_text_argument(row.name, &text) == FAILED)
    return FAILED;
  if (read_closing_parenthesis(row.display) == FAILED)
    return FAILED;
  // Tested before the start is derived: for right() a negative length would put the start behind
  // the end of the string.
  if (length < 0) {
    report_error(error_type::INPUT_NUMBER, "%s() length cannot be negative.\n", row.name);
    return FAILED;
  }
  const int64_t size = static_cast<int64_t>(text.size());
  // right(2,"hello") starts at 5 - 2 = 3 and gives "lo". A length above the size makes the start
  // negative, which the next test refuses.
  int64_t first = row.code == SLICE_RIGHT ? size - length : row.code == SLICE_LEFT ? 0 : start;
  if (first < 0 || first > size) {
    report_error(error_type::INPUT_NUMBER, "%s() start index %d is outside string \"%s\"!\n", row.name,
                 static_cast<int32_t>(first), text.c_str());
    return FAILED;
  }
  // For right() the remainder equals the length, so this can only stop mid() and left():
  // mid(3,4,"hello") has 2 characters left of the 4 wanted.
  if (size - first < length) {
    report_error(error_type::INPUT_NUMBER, "%s() length %d runs outside string \"%s\"!\n", row.name, length,
                 text.c_str());
    return FAILED;
  }
  return leave_string(sink, text.data() + first, static_cast<size_t>(length));
}

int read_function(item_sink &sink, const builtin_row &row) {
  switch (row.kind) {
    case READ_OPERANDS:
      return read_operands(sink, row);
    case READ_BANK_LIKE:
      return read_bank_like(sink, row);
    case READ_ORG:
      return read_org(sink, row);
    case READ_STATE_QUERY:
      return read_state_query(sink, row);
    case READ_ASC:
      return read_asc(sink, row);
    case READ_RANDOM:
      return read_random(sink, row);
    case READ_IS:
      return read_is(sink, row);
    case READ_GET:
      return read_get(sink, row);
    case READ_DEFINED:
      return read_defined(sink, row);
    case READ_EXISTS:
      return read_exists(sink, row);
    case READ_TEXT_QUERY:
      return read_text_query(sink, row);
    case READ_SUBSTRING:
      return read_substring(sink, row);
    // Serves READ_SLICE, but also a kind that was added without a case of its own, so a new reader
    // has to be entered above.
    default:
      return read_slice(sink, row);
  }
}

}  // namespace

// Returns the row's index, or -1 for a name that is not in the table; read_builtin_function
// answers -1 with USER_FUNCTION_NOT_FOUND.
int find_builtin_function(const char *name) {
  for (int i = 0; i < BUILTIN_COUNT; i++)
    if (compare_ignoring_case(name, builtin_rows[i].name) == 0)
      return i;
  return -1;
}

// Looks in the reserved list and not in the table, so a new built-in that user functions must not
// replace has to be entered in both.
int is_builtin_function_name(const char *name) {
  for (const char *reserved : reserved_function_names)
    if (compare_ignoring_case(name, reserved) == 0)
      return 1;
  return 0;
}

// Writes value only when it succeeds. Each query that cannot be answered reports its own message
// before it fails.
int answer_state_query(int query, double *value) {
  switch (query) {
    case STATE_QUERY_ACCU:
      report_error(error_type::INPUT_NUMBER, "accu() is only supported by ZEB-65816.\n");
      return FAILED;
    case STATE_QUERY_INDEX:
      report_error(error_type::INPUT_NUMBER, "index() is only supported by ZEB-65816.\n");
      return FAILED;
    case STATE_QUERY_ALIGN:
      *value = current_alignment;
      return SUCCEEDED;
    case STATE_QUERY_ADL:
      report_error(error_type::INPUT_NUMBER, "adl() is only supported by ZEB-eZ80.\n");
      return FAILED;
    default:
      report_error(error_type::STACK_CALCULATE, "Unknown assembler state query %d. Please submit a bug report!\n",
                   query);
      return FAILED;
  }
}

// Reads one call from the cursor, which stands just behind the "(". Whatever the result, the
// cursor is put back there; on success consumed tells the caller how many characters the arguments
// and the ")" took, and on failure it is not written.
int read_builtin_function(int function, stack_item *items, int32_t *count, int32_t capacity, int32_t *consumed) {
  if (function < 0 || function >= BUILTIN_COUNT)
    return USER_FUNCTION_NOT_FOUND;
  item_sink sink{items, count, capacity};
  const int32_t start = source_cursor;
  const int32_t count_before = *count;
  int result = read_function(sink, builtin_rows[function]);
  // Items appended before the failure are dropped by restoring the count, so a half-read call
  // leaves nothing behind in the parser's array. USER_FUNCTION_NOT_FOUND takes this way too.
  if (result != SUCCEEDED) {
    *count = count_before;
    source_cursor = start;
    return result;
  }
  *consumed = source_cursor - start;
  // The length has been taken from the cursor just above, so it can be reset only now.
  source_cursor = start;
  return SUCCEEDED;
}
