// Evaluation of postfix items: resolve_items replaces what can be known now
// (definitions, macro arguments, placed labels, computable stacks) and
// compute_stack runs the postfix program on a stack of doubles.
#include <cmath>
#include <cstring>
#include <vector>

#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

int32_t s_delta_counter = 0;  // 1 while the first half of a label-minus-label pair waits for its second

namespace {

// An item's name from a text, cut at MAX_NAME_LENGTH characters.
void set_item_name_bounded(stack_item *item, const char *text) {
  // The length handed on comes from strnlen, so at most MAX_NAME_LENGTH bytes of text are read
  // when looking for its end.
  set_item_string(item, text, strnlen(text, MAX_NAME_LENGTH));
}

// Upper bound on the values waiting at once in compute_stack. Only pushes are checked against it,
// because an operator consumes at least one value before it leaves one.
constexpr int VALUE_STACK_SIZE = 256;

// The stacks whose items are being resolved, outermost first.
std::vector<const stack *> stacks_being_resolved;

// The first half of a pending label-minus-label pair.
int32_t delta_section_id = 0;
// Points into the item array being resolved and owns nothing, so it must be cleared before that
// array goes away.
stack_item *delta_first_item = nullptr;

// Inside a macro these names may stay labels in an expression that resolve_items_now still reports
// as computable; compute_stack then pushes them as text.
const char *const macro_argument_kind_names[] = {"ARG_IMMEDIATE", "ARG_NUMBER", "ARG_LABEL", "ARG_STRING",
                                                 "ARG_PENDING_CALCULATION"};

// Only an operator's value is a code: any other item may hold any number.
bool is_comparison(const stack_item &item) {
  if (item.type != ITEM_KIND_OPERATOR)
    return false;
  // The test is a range, so it depends on the comparison codes lying together in the enum, with
  // OP_LESS first and OP_GREATER_OR_EQUAL last.
  const int32_t code = double_to_int32(item.value);
  return code >= OP_LESS && code <= OP_GREATER_OR_EQUAL;
}

// Only type and value change. The item's sign stays, and compute_stack applies it on pushing: a
// label with sign 1 that becomes 16 is pushed as -16.
void make_value(stack_item *item, double value) {
  item->type = ITEM_KIND_VALUE;
  item->value = value;
}

bool ends_with_ignoring_case(const char *text, const char *suffix, size_t *stem_length) {
  size_t length = std::strlen(text), suffix_length = std::strlen(suffix);
  if (length < suffix_length)
    return false;
  // Setting bit 0x20 folds ASCII letters to lower case, so "Name.LENGTH" matches ".length" with a
  // stem of 4. stem_length is written only on a match.
  for (size_t i = 0; i < suffix_length; i++)
    if ((text[length - suffix_length + i] | 0x20) != (suffix[i] | 0x20))
      return false;
  *stem_length = length - suffix_length;
  return true;
}

// Counts the bytes that are not continuation bytes (10xxxxxx). The bytes 61 C3 A9 hold two
// characters, since A9 continues C3.
int utf8_characters(const char *text, int32_t length) {
  int count = 0;
  for (int32_t i = 0; i < length; i++)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      count++;
  return count;
}

// name.length / name.length_utf8: the length of a string definition, else of the name.
void apply_length_rule(stack_item *item) {
  size_t stem = 0;
  bool utf8 = ends_with_ignoring_case(item->string, ".length_utf8", &stem);
  // A name with neither suffix leaves the item untouched, so the rule can be tried on whatever is
  // still a label.
  if (!utf8 && !ends_with_ignoring_case(item->string, ".length", &stem))
    return;
  char name[MAX_NAME_LENGTH + 1];
  std::memcpy(name, item->string, stem);
  name[stem] = 0;
  definition *def = find_definition(name);
  double length;
  if (def != nullptr && def->kind == DEFINITION_KIND_STRING) {
    length = utf8 ? utf8_characters(def->text, def->text_length) : def->text_length;
  } else if (def != nullptr) {
    // The error is reported but resolution goes on, with 0 as the item's value.
    report_error(error_type::INPUT_NUMBER,
                 "Definition \"%s\" is not a string definition. .length%s returns 0 for that...\n", name,
                 utf8 ? "_utf8" : "");
    length = 0;
  } else {
    // Without a definition the stem itself is measured, minus a surrounding pair of quotes: "abc"
    // with its quotes is 5 bytes long and gives 3.
    int32_t n = static_cast<int32_t>(stem);
    const char *text = name;
    if (n >= 2 && name[0] == '"' && name[n - 1] == '"') {
      text++;
      n -= 2;
    }
    length = utf8 ? utf8_characters(text, n) : n;
  }
  make_value(item, length);
}

// The address of a placed label that cannot move any more: outside sections,
// or in FORCE and OVERWRITE sections.
bool fixed_label_address(const data_stream_item *label, int32_t *address) {
  // Outside sections the label's own slot counts; inside one, the slot of its section. Any other
  // section kind returns false, as its address is not final here.
  int32_t slot = label->slot;
  if (label->section_id >= 0) {
    const section_record *section = label->section;
    if (section == nullptr || (section->kind != SECTION_FORCE && section->kind != SECTION_OVERWRITE))
      return false;
    slot = section->slot;
  }
  // A slot number outside the table adds nothing. With a slot starting at 0x4000, a label at 0x10
  // gives 0x4010.
  int32_t start = slot >= 0 && slot < MAX_SLOTS ? slots[slot].start : 0;
  *address = start + label->address;
  return true;
}

// Turns a label item into the label's address when phase 1 already knows it.
int resolve_label_address(stack_item *item, const char *name, bool *converted) {
  *converted = false;
  if (data_stream_parser_parse() == FAILED)
    return FAILED;
  data_stream_item *label = data_stream_parser_find_label(name);
  int32_t address = 0;
  // An unknown or still movable label is not a failure. The caller must look at *converted, not at
  // the return value, to learn whether the item was replaced.
  if (label == nullptr || !fixed_label_address(label, &address))
    return SUCCEEDED;
  // This has to come before make_value, while the item is still in its label form.
  if (_remember_converted_stack_item(item) == FAILED)
    return FAILED;
  make_value(item, address);
  *converted = true;
  return SUCCEEDED;
}

// The pair's partner: the nearest label before (first half pending) or after.
void dissolve_pair(stack_item *item, stack_item *items, int count) {
  // Both halves must lose their mark together. A half left marked alone would wait for a partner
  // that never comes, or be paired with an unrelated label.
  item->delta_mark = 0;
  if (s_delta_counter != 0 && delta_first_item != nullptr) {
    delta_first_item->delta_mark = 0;
  } else {
    // No first half is pending, so this item is itself the first and its partner still lies ahead.
    // The scan stops at the nearest label.
    for (stack_item *next = item + 1; next < items + count; next++) {
      if (next->type == ITEM_KIND_LABEL) {
        next->delta_mark = 0;
        break;
      }
    }
  }
  s_delta_counter = 0;
  delta_first_item = nullptr;
}

// Called once for each half of a pair. Two labels in one section keep their distance wherever the
// section is placed: at 0x10 and 0x18 they differ by 8, so plain section-relative addresses are
// enough for the subtraction.
int resolve_delta_half(stack_item *item, stack_item *items, int count, bool *unknown) {
  if (data_stream_parser_parse() == FAILED)
    return FAILED;
  data_stream_item *label = data_stream_parser_find_label(item->string);
  if (label == nullptr) {
    // With one label unknown the difference cannot be formed now, so the pair is given up and the
    // expression is marked unknown.
    dissolve_pair(item, items, count);
    *unknown = true;
    return SUCCEEDED;
  }
  if (s_delta_counter == 0) {
    delta_section_id = label->section_id;
    delta_first_item = item;
    s_delta_counter = 1;
    // The address is stored but the type stays ITEM_KIND_LABEL. Until the second half proves to be
    // in the same section, the item must still count as an unresolved label.
    item->value = label->address;
    return SUCCEEDED;
  }
  // Saved first, because dissolve_pair clears delta_first_item and the first half is still needed
  // below.
  stack_item *first = delta_first_item;
  bool same_section = delta_section_id == label->section_id;
  dissolve_pair(item, items, count);
  if (!same_section) {
    *unknown = true;
    return SUCCEEDED;
  }
  make_value(item, label->address);
  // Its value was filled in when the first half was seen, so changing the type completes it.
  first->type = ITEM_KIND_VALUE;
  return SUCCEEDED;
}

// ?N, \@ and \N inside a macro; *handled tells whether the name was one.
int resolve_macro_reference(stack_item *item, bool *unknown, bool *handled) {
  *handled = false;
  const char *name = item->string;
  macro_argument_view view;
  // Index 0 fetches the data of the running macro itself: its name, argument count and invocation
  // number. Outside macros the name is left for the later steps.
  if (macro_depth <= 0 || get_macro_argument(0, &view) == FAILED)
    return SUCCEEDED;
  if (std::strcmp(name, "\\@") == 0) {
    *handled = true;
    make_value(item, view.invocation_number - 1);
    return SUCCEEDED;
  }
  bool question = name[0] == '?';
  // A reference needs a digit right after the mark. Other names come back unhandled and unchanged.
  if (!(question || name[0] == '\\') || !(name[1] >= '0' && name[1] <= '9'))
    return SUCCEEDED;
  // "?0" is no argument reference and goes on as an ordinary name.
  if (question && name[1] == '0')
    return SUCCEEDED;
  int32_t number = 0;
  const char *q = name + 1;
  for (; *q >= '0' && *q <= '9'; q++)
    number = number * 10 + (*q - '0');
  // Digits followed by more text, as in "\1_end", are only part of a name. The backslash form is
  // left for the nested expansion in resolve_label_item.
  if (*q != 0) {
    if (question)
      return FAILED;  // "?" and digits and more: no message
    return SUCCEEDED;
  }
  *handled = true;
  if (question) {
    if (number > view.argument_count) {
      report_error(error_type::INPUT_NUMBER,
                   "Referencing argument number %d inside .MACRO \"%s\". The .MACRO has only %d arguments.\n", number,
                   view.macro_name, view.argument_count);
      return FAILED;
    }
    // The call overwrites view with the argument's own data. Only an argument that is a name will
    // do, since the name is what gets looked up next.
    if (get_macro_argument(number, &view) == FAILED || view.kind != NUMBER_LABEL) {
      report_error(error_type::ERROR, "? can be only used to evaluate definitions.\n");
      return FAILED;
    }
    set_item_name_bounded(item, view.text);
    *handled = false;  // the definition it names is resolved as an ordinary name
    return SUCCEEDED;
  }
  if (number == 0) {
    report_error(error_type::STACK_CALCULATE, ".MACRO arguments are counted from 1.\n");
    return FAILED;
  }
  if (number > view.argument_count) {
    report_error(error_type::STACK_CALCULATE,
                 "Reference to .MACRO argument number %d (\"%s\") is out of range. The .MACRO has %d arguments.\n",
                 number, name, view.argument_count);
    return FAILED;
  }
  if (get_macro_argument(number, &view) == FAILED)
    return FAILED;
  // Each kind decides how resolution goes on: a name replaces the item's name and is looked up as
  // usual, a stack is computed in a later pass, and a number is final at once.
  switch (view.kind) {
    case NUMBER_LABEL:
      set_item_name_bounded(item, view.text);
      *handled = false;
      break;
    case NUMBER_STRING:
      // A string argument cannot become a number. Its text goes to label_text and the expression
      // is marked unknown; the item itself stays as it was.
      std::strncpy(label_text, view.text, MAX_NAME_LENGTH);
      label_text[MAX_NAME_LENGTH] = 0;
      *unknown = true;
      break;
    case NUMBER_STACK:
      item->type = ITEM_KIND_STACK;
      item->value = view.value;
      last_stack_id = double_to_int32(view.value);
      break;
    default:
      make_value(item, view.value);
      number_value = double_to_int32(view.value);
      number_double = view.value;
      break;
  }
  return SUCCEEDED;
}

// The steps run in a fixed order, each seeing the name the previous one left: macro reference,
// nested expansion, label placeholder, definition, label address, length rule. FAILED stops the
// whole expression; *unknown lets the remaining items be resolved first and then makes
// resolve_items_now answer 0, unless the item belongs to a comparison.
int resolve_label_item(stack_item *item, stack_item *items, int count, bool *unknown) {
  bool handled = false;
  // Read before the item is rewritten. If the name turns out to be an argument or a definition, it
  // is no half of a label pair and its partner has to be released too.
  bool had_pair_mark = item->delta_mark == 1;
  if (resolve_macro_reference(item, unknown, &handled) == FAILED)
    return FAILED;
  if (handled) {
    if (had_pair_mark)
      dissolve_pair(item, items, count);
    return SUCCEEDED;
  }
  // Handles names with a reference somewhere inside, and names that were just replaced by an
  // argument's text containing further references.
  if (macro_depth > 0 && std::strpbrk(item->string, "\\?") != nullptr) {
    int whole_kind = NUMBER_LABEL;
    double whole_value = 0;
    // The expansion works in place on a name buffer; the result is interned.
    static char expanded[MAX_NAME_LENGTH + 1];
    std::memcpy(expanded, item->string, std::strlen(item->string) + 1);
    if (expand_macro_arguments_nested(expanded, &whole_kind, &whole_value) == FAILED)
      return FAILED;
    set_item_string(item, expanded);
    // The whole name expanded to a number or a stack, so there is no name left to look up. A stack
    // item carries its id in value.
    if (whole_kind == SUCCEEDED || whole_kind == NUMBER_FLOAT || whole_kind == NUMBER_STACK) {
      item->type = whole_kind == NUMBER_STACK ? ITEM_KIND_STACK : ITEM_KIND_VALUE;
      item->value = whole_value;
      if (had_pair_mark)
        dissolve_pair(item, items, count);
      return SUCCEEDED;
    }
  }
  // The placeholder is replaced before the lookup below, so that definitions and labels are
  // searched under the final name.
  if (compare_ignoring_case(item->string, "__label__") == 0) {
    static char placeholder[MAX_NAME_LENGTH + 1];
    std::memcpy(placeholder, item->string, std::strlen(item->string) + 1);
    replace_label_placeholder(placeholder);
    set_item_string(item, placeholder);
  }

  // Definitions are tried before labels, so a name known as both means the definition.
  definition *def = find_definition(item->string);
  if (def != nullptr) {
    if (had_pair_mark)
      dissolve_pair(item, items, count);
    switch (def->kind) {
      // The item takes the text although the expression becomes unknown. Inside a comparison the
      // unknown flag is discarded, which is how two strings can still be compared.
      case DEFINITION_KIND_STRING:
        item->type = ITEM_KIND_STRING;
        // Up to the first NUL, as a C string of the text would end.
        set_item_string(item, def->text,
                        strnlen(def->text, def->text_length < MAX_NAME_LENGTH ? def->text_length : MAX_NAME_LENGTH));
        *unknown = true;
        return SUCCEEDED;
      case DEFINITION_KIND_STACK:
        item->type = ITEM_KIND_STACK;
        item->value = def->value;
        return SUCCEEDED;
      case DEFINITION_KIND_VALUE:
        make_value(item, def->value);
        return SUCCEEDED;
      // The definition stands for another name. If that is a label with a final address the item
      // becomes a number; otherwise it takes the label's name and stays unresolved.
      default: {
        bool converted = false;
        if (resolve_label_address(item, def->text, &converted) == FAILED)
          return FAILED;
        if (!converted) {
          set_item_name_bounded(item, def->text);
          *unknown = true;
        }
        return SUCCEEDED;
      }
    }
  }
  // Marked pairs go first and do not need final addresses. The plain lookup is only for unmarked
  // labels, and only while lookups are allowed.
  if (options.label_deltas_enabled == 1 && item->delta_mark == 1) {
    if (resolve_delta_half(item, items, count, unknown) == FAILED)
      return FAILED;
  } else if (options.label_deltas_enabled == 1 && allow_label_address_lookup == 1) {
    bool converted = false;
    if (resolve_label_address(item, item->string, &converted) == FAILED)
      return FAILED;
  }
  // Comes last, so the suffix has a meaning only for an item that nothing above has turned into
  // something else.
  if (item->type == ITEM_KIND_LABEL)
    apply_length_rule(item);
  return SUCCEEDED;
}

// Replaces a reference to another stack by that stack's result. Unless the result is already
// stored, this recurses through resolve_items, which changes the inner stack's items in place.
int resolve_stack_item(stack_item *item) {
  stack *s = stack_get(double_to_int32(item->value), 1);
  if (s == nullptr)
    return FAILED;
  double result = s->result;
  if (s->computed == 0) {
    // A definition that names itself (".DEFINE x x+1") makes a stack refer
    // to itself: that can never be computed.
    for (const stack *open : stacks_being_resolved)
      if (open == s)
        return FAILED;
    // Push and pop enclose the recursive call with no return in between, so the list holds exactly
    // the stacks still open, whether the call succeeds or not.
    stacks_being_resolved.push_back(s);
    int computable = resolve_items(s->stack_items, s->item_count);
    stacks_being_resolved.pop_back();
    if (computable != 1)
      return FAILED;
    if (compute_stack(s, s->item_count, &result) == FAILED)
      return FAILED;
    // Only a single-use stack keeps its result. Any other is computed again at its next reference.
    if (s->single_use) {
      s->result = result;
      s->computed = 1;
      s->in_function_body = 1;
    }
  }
  // As with labels, this precedes make_value, which overwrites the stack id held in value.
  if (_remember_converted_stack_item(item) == FAILED)
    return FAILED;
  make_value(item, result);
  return SUCCEEDED;
}

// Items i and i+1 are the operands of a comparison at i+2.
bool starts_comparison(stack_item *items, int count, int i) { return i + 2 < count && is_comparison(items[i + 2]); }

bool is_macro_argument_kind_name(const char *name) {
  for (const char *kind : macro_argument_kind_names)
    if (std::strcmp(name, kind) == 0)
      return true;
  return false;
}

// Three passes over the items, then a verdict: 1 if compute_stack may run, 0 if not. Names come
// first because they can turn into stacks, stacks second, and the third pass checks what is left.
// Items stay changed even when the answer is 0.
int resolve_items_now(stack_item *items, int count) {
  bool unknown = false;
  for (int i = 0; i < count; i++) {
    if (starts_comparison(items, count, i)) {
      // Thrown away on purpose: a string or an unknown name as a comparison operand does not stop
      // the expression in this pass.
      bool private_unknown = false;
      for (int k = i; k < i + 2; k++)
        if (items[k].type == ITEM_KIND_LABEL && resolve_label_item(&items[k], items, count, &private_unknown) == FAILED)
          return 0;
      // Together with the loop's own step this skips both operands and the operator. In the
      // postfix items A, B, == the loop goes from 0 to 3.
      i += 2;
      continue;
    }
    if (items[i].type == ITEM_KIND_LABEL && resolve_label_item(&items[i], items, count, &unknown) == FAILED)
      return 0;
  }
  // Checked only after the whole pass, so that the later items have been resolved as well before
  // giving up.
  if (unknown)
    return 0;

  for (int i = 0; i < count; i++) {
    bool compared = starts_comparison(items, count, i);
    int last = compared ? i + 1 : i;
    for (int k = i; k <= last; k++)
      if (items[k].type == ITEM_KIND_STACK && resolve_stack_item(&items[k]) == FAILED)
        return 0;
    if (compared) {
      i += 2;
      continue;
    }
    int code = items[i].type == ITEM_KIND_OPERATOR ? static_cast<int>(items[i].value) : -1;
    // Bank and slot are the linker's to know.
    if (items[i].type == ITEM_KIND_LABEL || code == OP_BANK || code == OP_SLOT || code == OP_SLOTADDRESS)
      return 0;
  }

  // This pass covers comparison operands too, which the previous one let through as labels. A name
  // remaining here is accepted only as an argument kind name inside a macro.
  for (int i = 0; i < count; i++) {
    if (items[i].type == ITEM_KIND_STACK)
      return 0;
    if (items[i].type != ITEM_KIND_LABEL)
      continue;
    bool again_unknown = false;
    if (resolve_label_item(&items[i], items, count, &again_unknown) == FAILED)
      return 0;
    // The pass that computes stacks is over, so a name that becomes a stack only now cannot be
    // used.
    if (items[i].type == ITEM_KIND_STACK)
      return 0;
    if (items[i].type == ITEM_KIND_LABEL &&
        (again_unknown || macro_depth <= 0 || !is_macro_argument_kind_name(items[i].string)))
      return 0;
  }

  bool has_not = false, has_string = false;
  for (int i = 0; i < count; i++) {
    int code = items[i].type == ITEM_KIND_OPERATOR ? static_cast<int>(items[i].value) : -1;
    // The first operator in this code range settles the answer, even if a "!" or a string came
    // before it. The test depends on the order of the enum.
    if (code >= OP_LESS && code <= OP_LOGICAL_AND)
      return 1;
    has_not = has_not || code == OP_NOT;
    has_string = has_string || items[i].type == ITEM_KIND_STRING;
  }
  // An empty expression counts as computable; compute_stack gives 0.0 for it.
  if (condition_mode == 1 || count == 0)
    return 1;
  // A lone "!" or string is left to the linker outside conditions.
  return has_not || has_string ? 0 : 1;
}

// --- compute_stack --------------------------------------------------------------

struct value_entry {
  double value;
  // Null for a number. For a string or name it points to the item's own text, which the entry does
  // not own, and value is then 0.0.
  const char *text;
};

struct evaluation {
  const stack *s;
  value_entry entries[VALUE_STACK_SIZE];
  // Entries below this index are valid. Those at or above it are uninitialised or left over and
  // must not be read.
  int depth = 0;
};

// Only prints the place and the message. The caller still has to return FAILED itself.
void print_compute_message(const evaluation &e, const char *what) {
  console_print(0, "%s:%d: COMPUTE_STACK: %s\n", get_file_name(e.s->file_id), e.s->line_number, what);
}

// Returns nullptr for operators with no wording of their own; apply_operator then builds a general
// message from the code.
const char *missing_operand_message(int code) {
  switch (code) {
    case OP_ADD:
      return "Addition is missing an operand.";
    case OP_SUBTRACT:
      return "Subtraction is missing an operand.";
    case OP_MULTIPLY:
      return "Multiply is missing an operand.";
    case OP_DIVIDE:
      return "Division is missing an operand.";
    case OP_POWER:
      return "Power is missing an operand.";
    case OP_SHIFT_LEFT:
      return "Shift left is missing an operand.";
    case OP_SHIFT_RIGHT:
      return "Shift right is missing an operand.";
    case OP_OR:
      return "OR is missing an operand.";
    case OP_AND:
      return "AND is missing an operand.";
    case OP_XOR:
      return "XOR is missing an operand.";
    case OP_MODULO:
      return "Modulo is missing an operand.";
    case OP_LOGICAL_OR:
      return "Logical or is missing an operand.";
    case OP_LOGICAL_AND:
      return "Logical and is missing an operand.";
    default:
      return nullptr;
  }
}

// How many values an operator consumes.
int operand_count(int code) {
  // Keep this in step with apply_binary and apply_unary. A code missing here is silently skipped,
  // while one listed here but not there falls into their default branches and is treated as a
  // comparison or as slotbase.
  switch (code) {
    case OP_ADD:
    case OP_SUBTRACT:
    case OP_MULTIPLY:
    case OP_DIVIDE:
    case OP_POWER:
    case OP_OR:
    case OP_AND:
    case OP_XOR:
    case OP_SHIFT_LEFT:
    case OP_SHIFT_RIGHT:
    case OP_MODULO:
    case OP_LESS:
    case OP_GREATER:
    case OP_EQUAL:
    case OP_NOT_EQUAL:
    case OP_LESS_OR_EQUAL:
    case OP_GREATER_OR_EQUAL:
    case OP_LOGICAL_OR:
    case OP_LOGICAL_AND:
    case OP_MIN:
    case OP_MAX:
    case OP_ATAN2:
    case OP_POW:
      return 2;
    case OP_CLAMP:
      return 3;
    case OP_NOT:
    case OP_NEGATE:
    case OP_LOW_BYTE:
    case OP_HIGH_BYTE:
    case OP_BANK_BYTE:
    case OP_LOW_WORD:
    case OP_HIGH_WORD:
    case OP_PAWORD:
    case OP_ROUND:
    case OP_CEIL:
    case OP_FLOOR:
    case OP_SQRT:
    case OP_ABS:
    case OP_COS:
    case OP_SIN:
    case OP_TAN:
    case OP_ACOS:
    case OP_ASIN:
    case OP_ATAN:
    case OP_COSH:
    case OP_SINH:
    case OP_TANH:
    case OP_LOG:
    case OP_LOG10:
    case OP_SIGN:
    case OP_SLOTBASE:
      return 1;
    default:
      return 0;  // no operation
  }
}

// Bytes are compared unsigned, so those above 0x7F sort after ASCII. A shorter text sorts before
// its extension: "ab" against "abc" ends at 0 minus 'c', which is negative.
int compare_texts(const char *a, const char *b) {
  const unsigned char *x = reinterpret_cast<const unsigned char *>(a);
  const unsigned char *y = reinterpret_cast<const unsigned char *>(b);
  while (*x != 0 && *x == *y) {
    x++;
    y++;
  }
  return static_cast<int>(*x) - static_cast<int>(*y);
}

// Truncates first, then moves one step away from zero if at least half was cut off: 2.5 gives 3,
// -2.5 gives -3 and 2.4 gives 2.
int round_half_away(double value) {
  int32_t whole = double_to_int32(value);
  double remainder = value - whole;
  if (remainder >= 0.5)
    return whole + 1;
  if (remainder <= -0.5)
    return whole - 1;
  return whole;
}

int slot_start(evaluation &e, const value_entry &top, double *result) {
  int32_t slot = 0;
  // A text operand is looked up as a slot name among slots with a non-zero size; a number is
  // truncated to a slot index.
  if (top.text != nullptr) {
    slot = -1;
    for (int i = 0; i < MAX_SLOTS; i++)
      if (slots[i].size != 0 && slots[i].name == top.text)
        slot = i;
    if (slot < 0) {
      report_error(error_type::STACK_CALCULATE, "Cannot find SLOT \"%s\".\n", top.text);
      return FAILED;
    }
  } else {
    slot = double_to_int32(top.value);
  }
  if (slot < 0 || slot > 255 || slots[slot].size == 0) {
    console_print(0, "%s:%d: COMPUTE_STACK: slotbase() needs a valid slot number, got %d.\n",
                  get_file_name(e.s->file_id), e.s->line_number, slot);
    return FAILED;
  }
  *result = slots[slot].start;
  return SUCCEEDED;
}

// second was pushed earlier and is the left operand. Two texts or two numbers can be compared, a
// mix is an error, and the result is 1.0 or 0.0.
int compare(evaluation &e, int code, const value_entry &second, const value_entry &top, double *result) {
  int order;
  if (second.text != nullptr && top.text != nullptr) {
    order = compare_texts(second.text, top.text);
  } else if (second.text != nullptr || top.text != nullptr) {
    console_print(0, "%s:%d: COMPUTE_STACK: Comparison between a string \"%s\" and a number doesn't work.\n",
                  get_file_name(e.s->file_id), e.s->line_number, second.text != nullptr ? second.text : top.text);
    return FAILED;
  } else {
    // Numbers are compared as doubles without truncation, so 1.25 is less than 1.5. The three-way
    // order lets the switch below serve texts and numbers alike.
    order = second.value < top.value ? -1 : second.value > top.value ? 1 : 0;
  }
  bool truth = false;
  switch (code) {
    case OP_LESS:
      truth = order < 0;
      break;
    case OP_GREATER:
      truth = order > 0;
      break;
    case OP_LESS_OR_EQUAL:
      truth = order <= 0;
      break;
    case OP_GREATER_OR_EQUAL:
      truth = order >= 0;
      break;
    case OP_EQUAL:
      truth = order == 0;
      break;
    // Reached for OP_NOT_EQUAL, the one comparison without a case of its own.
    default:
      truth = order != 0;
      break;
  }
  *result = truth ? 1.0 : 0.0;
  return SUCCEEDED;
}

// The operand pushed first is a: the items 7, 2 and OP_SUBTRACT give 5. Bitwise, shift and modulo
// operators use the 32-bit integers x and y, the others the doubles.
int apply_binary(evaluation &e, int code, const value_entry &second, const value_entry &top, double *result) {
  double a = second.value, b = top.value;
  int32_t x = double_to_int32(a), y = double_to_int32(b);
  uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  switch (code) {
    case OP_ADD:
      *result = a + b;
      break;
    case OP_SUBTRACT:
      *result = a - b;
      break;
    case OP_MULTIPLY:
      *result = a * b;
      break;
    // This is floating-point division, so 7 / 2 gives 3.5. A zero divisor has already been refused
    // in apply_operator.
    case OP_DIVIDE:
      *result = a / b;
      break;
    case OP_POWER:
      *result = std::pow(a, b);
      break;
    case OP_OR:
      *result = static_cast<int32_t>(ux | uy);
      break;
    case OP_AND:
      *result = static_cast<int32_t>(ux & uy);
      break;
    case OP_XOR:
      *result = static_cast<int32_t>(ux ^ uy);
      break;
    // Shifting the unsigned copy avoids signed overflow. The mask keeps the count within 0 to 31,
    // so a count of 33 shifts by 1.
    case OP_SHIFT_LEFT:
      *result = static_cast<int32_t>(ux << (y & 31));
      break;
    case OP_SHIFT_RIGHT:
      *result = x >> (y & 31);
      break;
    // The remainder by -1 is 0 for any number, but computing it for the smallest int32 overflows,
    // hence the special case. A zero y never gets here.
    case OP_MODULO:
      *result = y == -1 ? 0 : x % y;
      break;
    case OP_LOGICAL_OR:
      *result = (a != 0.0 || b != 0.0) ? 1.0 : 0.0;
      break;
    case OP_LOGICAL_AND:
      *result = (a != 0.0 && b != 0.0) ? 1.0 : 0.0;
      break;
    case OP_MIN:
      *result = b < a ? b : a;
      break;
    case OP_MAX:
      *result = b > a ? b : a;
      break;
    case OP_ATAN2:
      *result = std::atan2(a, b);
      break;
    case OP_POW:
      *result = std::pow(a, b);
      break;
    default:
      return compare(e, code, second, top, result);
  }
  return SUCCEEDED;
}

int apply_unary(evaluation &e, int code, const value_entry &top, double *result) {
  double v = top.value;
  // The byte and word operators pick from this wrapped integer. For 0x12345678 the low byte is
  // 0x78, the high byte 0x56, the bank byte 0x34 and OP_PAWORD gives 0x5600.
  int32_t x = double_to_int32(v);
  char message[160];
  switch (code) {
    case OP_NOT:
      *result = x == 0 ? 1.0 : 0.0;
      break;
    case OP_NEGATE:
      *result = -v;
      break;
    case OP_LOW_BYTE:
      *result = x & 0xFF;
      break;
    case OP_HIGH_BYTE:
      *result = (x >> 8) & 0xFF;
      break;
    case OP_BANK_BYTE:
      *result = (x >> 16) & 0xFF;
      break;
    case OP_LOW_WORD:
      *result = x & 0xFFFF;
      break;
    case OP_HIGH_WORD:
      *result = (x >> 16) & 0xFFFF;
      break;
    case OP_PAWORD:
      *result = x & 0xFF00;
      break;
    case OP_ROUND:
      *result = round_half_away(v);
      break;
    case OP_CEIL:
      *result = std::ceil(v);
      break;
    case OP_FLOOR:
      *result = std::floor(v);
      break;
    case OP_SQRT:
      if (v < 0.0) {
        std::snprintf(message, sizeof(message), "sqrt() needs a value that is >= 0.0, %f doesn't work!", v);
        print_compute_message(e, message);
        return FAILED;
      }
      *result = std::sqrt(v);
      break;
    case OP_ABS:
      *result = std::fabs(v);
      break;
    case OP_COS:
      *result = std::cos(v);
      break;
    case OP_SIN:
      *result = std::sin(v);
      break;
    case OP_TAN:
      *result = std::tan(v);
      break;
    case OP_ACOS:
    case OP_ASIN:
      // Outside this range the functions would return NaN, so the expression fails with a message
      // instead.
      if (v < -1.0 || v > 1.0) {
        std::snprintf(message, sizeof(message), "%s() needs a value that is [-1.0, 1.0], %f doesn't work!",
                      code == OP_ACOS ? "acos" : "asin", v);
        print_compute_message(e, message);
        return FAILED;
      }
      *result = code == OP_ACOS ? std::acos(v) : std::asin(v);
      break;
    case OP_ATAN:
      *result = std::atan(v);
      break;
    case OP_COSH:
      *result = std::cosh(v);
      break;
    case OP_SINH:
      *result = std::sinh(v);
      break;
    case OP_TANH:
      *result = std::tanh(v);
      break;
    case OP_LOG:
      *result = std::log(v);
      break;
    case OP_LOG10:
      *result = std::log10(v);
      break;
    case OP_SIGN:
      *result = v < 0.0 ? -1.0 : v > 0.0 ? 1.0 : 0.0;
      break;
    // OP_SLOTBASE is the one-operand code left over. It gets the whole entry because its operand
    // may be a slot name.
    default:
      return slot_start(e, top, result);
  }
  return SUCCEEDED;
}

// Takes the operator's operands off the stack and puts one number back, so the depth never grows.
// Every check comes before depth changes.
int apply_operator(evaluation &e, const stack_item &item) {
  int code = static_cast<int>(item.value);
  int needed = operand_count(code);
  if (needed == 0)
    return SUCCEEDED;
  // Tested before the operand count, so a lone zero is reported as a division by zero, not as a
  // missing operand. Text entries hold 0.0 and end here too.
  if (code == OP_DIVIDE && e.depth >= 1 && e.entries[e.depth - 1].value == 0.0) {
    print_compute_message(e, "Division by zero.");
    return FAILED;
  }
  // Modulo works on integers, so the divisor is tested after truncation: 0.5 counts as zero.
  if (code == OP_MODULO && e.depth >= 1 && double_to_int32(e.entries[e.depth - 1].value) == 0) {
    print_compute_message(e, "Modulo by zero.");
    return FAILED;
  }
  if (e.depth < needed) {
    // Operators without a message of their own must not read past the bottom either.
    const char *message = missing_operand_message(code);
    char generic[96];
    if (message == nullptr) {
      std::snprintf(generic, sizeof(generic), "Operator %d is missing an operand.", code);
      message = generic;
    }
    print_compute_message(e, message);
    return FAILED;
  }
  double result = 0;
  int status;
  if (needed == 3) {
    // The operands were pushed as value, low, high. The items 12, 0, 10 give 10.
    double v = e.entries[e.depth - 3].value, low = e.entries[e.depth - 2].value, high = e.entries[e.depth - 1].value;
    result = v < low ? low : v > high ? high : v;
    status = SUCCEEDED;
  } else if (needed == 2) {
    status = apply_binary(e, code, e.entries[e.depth - 2], e.entries[e.depth - 1], &result);
  } else {
    status = apply_unary(e, code, e.entries[e.depth - 1], &result);
  }
  if (status == FAILED)
    return FAILED;
  // Binary arithmetic and comparisons carry no sign; functions and prefix operators do.
  bool signed_result = needed != 2 || code == OP_MIN || code == OP_MAX || code == OP_ATAN2 || code == OP_POW;
  // A sign on these two items is ignored as well.
  if (code == OP_NOT || code == OP_NEGATE)
    signed_result = false;
  if (signed_result && item.sign == 1)
    result = -result;
  // With two operands and a depth of 5, the result lands in entry 3 and the depth becomes 4.
  // Clearing text matters, since the slot may still hold a string operand's pointer.
  e.depth -= needed;
  e.entries[e.depth].value = result;
  e.entries[e.depth].text = nullptr;
  e.depth++;
  return SUCCEEDED;
}

}  // namespace

// Truncates towards zero and wraps larger values modulo 2^32, as casting an out-of-range double
// directly is undefined. -3.7 gives -3, 4294967301 gives 5, and NaN or infinity gives 0.
int32_t double_to_int32(double value) {
  if (!std::isfinite(value))
    return 0;
  double whole = std::trunc(value);
  if (whole >= -2147483648.0 && whole <= 2147483647.0)
    return static_cast<int32_t>(whole);
  double wrapped = std::fmod(whole, 4294967296.0);
  // fmod keeps the sign of its first argument. For -2147483649 the remainder is negative, and
  // adding 2^32 makes it 2147483647.
  if (wrapped < 0)
    wrapped += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// Answers 1 if compute_stack can evaluate the items and 0 if not. It also runs for nested stacks,
// through resolve_stack_item.
int resolve_items(stack_item *items, int count) {
  // Starts from the current setting and can only lower it. One such operator anywhere in the
  // expression stops the plain address lookup for all of its labels.
  int32_t lookup_wanted = allow_label_address_lookup;
  for (int i = 0; i < count; i++) {
    int code = items[i].type == ITEM_KIND_OPERATOR ? static_cast<int>(items[i].value) : -1;
    if (code == OP_BANK || code == OP_BANK_BYTE || code == OP_BASE || code == OP_SLOT || code == OP_SLOTADDRESS)
      lookup_wanted = 0;
  }
  int answer;
  {
    mode_switch lookup(&allow_label_address_lookup, lookup_wanted);
    answer = resolve_items_now(items, count);
  }
  // A pair left half-resolved by an early answer must not leak into the next expression.
  if (answer == 0) {
    s_delta_counter = 0;
    delta_first_item = nullptr;
  }
  return answer;
}

// Runs the postfix items from left to right: 2 3 + 4 * goes through [2], [2 3], [5], [5 4] and
// [20]. The result is the bottom entry, or 0.0 when nothing was pushed. Nothing is stored in s;
// keeping the result is up to the caller.
int compute_stack(stack *s, int count, double *result) {
  if (s->computed) {
    *result = s->result;
    return SUCCEEDED;
  }
  evaluation e;
  e.s = s;
  for (int i = 0; i < count; i++) {
    const stack_item &item = s->stack_items[i];
    if (item.type == ITEM_KIND_OPERATOR) {
      if (apply_operator(e, item) == FAILED)
        return FAILED;
      continue;
    }
    // Items of other kinds are passed over without a value. References to stacks have to be
    // replaced by resolve_items beforehand.
    if (item.type != ITEM_KIND_VALUE && item.type != ITEM_KIND_LABEL && item.type != ITEM_KIND_STRING)
      continue;
    if (e.depth >= VALUE_STACK_SIZE) {
      print_compute_message(e, "Out of value stack space.");
      return FAILED;
    }
    value_entry &entry = e.entries[e.depth++];
    if (item.type == ITEM_KIND_VALUE) {
      entry.value = item.sign == 1 ? -item.value : item.value;
      entry.text = nullptr;
    } else {
      // Names and strings take part as text, for comparisons and slot names; arithmetic sees them
      // as 0.0. Their sign is not used.
      entry.value = 0.0;
      entry.text = item.string;
    }
  }
  *result = e.depth > 0 ? e.entries[0].value : 0.0;
  return SUCCEEDED;
}
