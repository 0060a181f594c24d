// Macro-argument expansion: the backslash and question-mark references of a
// macro body ("\1", "\?1", "?1", "\@", "\.", "\!") become text.
#include <cstring>
#include <string>

#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// Rewrites a text buffer in place: one pass scans it left to right, builds the result in a
// std::string and copies it back only at the end, so a failing pass leaves the text as it was.
// Argument data comes from a reader callback, asked with 0 for the running macro and with N for
// argument N. The nested variants repeat the pass while lowering the global macro_depth, so that a
// reference handed down by an enclosing macro resolves there. A number or pending calculation that
// makes up the whole text is returned through whole_kind and whole_value, with the text emptied.
bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at text[*i] on; *i moves past them. Stops growing the
// number before it overflows (such a number is out of range anyway).
int32_t read_number(const char *text, size_t *i) {
  int32_t number = 0;
  // Digits past the cap are still consumed, so *i ends after the whole reference. The last step
  // allowed is from 99999999 to 999999999, which still fits an int32_t.
  for (; is_decimal_digit(text[*i]); (*i)++)
    if (number < 100000000)
      number = number * 10 + (text[*i] - '0');
  return number;
}

// A null name becomes "", since the callers pass the result to "%s" or append it to a string.
const char *macro_name_of(const macro_argument_view &view) { return view.macro_name != nullptr ? view.macro_name : ""; }

// The argument's text, as many bytes as the record holds.
void append_argument_text(std::string *out, const macro_argument_view &view) {
  if (view.text != nullptr)
    out->append(view.text, static_cast<size_t>(view.text_length));
}

// The kinds are the operand result codes, so SUCCEEDED stands for a number here. The returned
// words are what "\?N" expands to.
const char *argument_kind_name(const macro_argument_view &view) {
  switch (view.kind) {
    case SUCCEEDED:
    case NUMBER_FLOAT:
      return view.is_immediate ? "ARG_IMMEDIATE" : "ARG_NUMBER";
    case NUMBER_LABEL:
      return "ARG_LABEL";
    case NUMBER_STRING:
      return "ARG_STRING";
    case NUMBER_STACK:
      return "ARG_PENDING_CALCULATION";
    default:
      return "???";
  }
}

// "?N": the definition that label argument N names, as text.
int expand_definition_reference(macro_argument_reader reader, int32_t number, std::string *out) {
  // The reader runs before the range test because the count to compare with comes from the view it
  // fills.
  macro_argument_view view;
  if (reader(number, &view) == FAILED || number < 1 || number > view.argument_count) {
    report_error(error_type::INPUT_NUMBER,
                 "EXPAND_MACRO_ARGUMENTS: Macro \"%s\" wasn't called with enough arguments, ?%d is out of range.\n",
                 macro_name_of(view), number);
    return FAILED;
  }
  if (view.kind != NUMBER_LABEL) {
    report_error(error_type::ERROR, "? can be only used to evaluate definitions.\n");
    return FAILED;
  }
  // The lookup takes a NUL-terminated name, so the counted bytes are copied into a string first.
  std::string name(view.text != nullptr ? view.text : "", static_cast<size_t>(view.text_length));
  const definition *def = find_definition(name.c_str());
  if (def == nullptr) {
    report_error(error_type::INPUT_NUMBER, "Cannot find definition for \"%s\".\n", name.c_str());
    return FAILED;
  }
  // Values are written as decimal integers, strings and labels as their stored text; other kinds
  // have no text form and fail.
  if (def->kind == DEFINITION_KIND_VALUE) {
    *out += std::to_string(static_cast<int32_t>(def->value));
  } else if (def->kind == DEFINITION_KIND_STRING || def->kind == DEFINITION_KIND_LABEL) {
    out->append(def->text, static_cast<size_t>(def->text_length));
  } else {
    report_error(error_type::ERROR, "The definition cannot be converted to a string.\n");
    return FAILED;
  }
  return SUCCEEDED;
}

}  // namespace

// The output pointers may be null. *whole_kind is written only when the text was exactly one
// numeric or pending argument, so a caller presets it to tell that case from ordinary text. The
// text buffer needs room for MAX_NAME_LENGTH bytes, as the result may be longer than the input.
int expand_macro_arguments_using(macro_argument_reader reader, char *text, int *replacements, int *numbered_references,
                                 int *whole_kind, double *whole_value) {
  if (replacements != nullptr)
    *replacements = 0;
  if (numbered_references != nullptr)
    *numbered_references = 0;
  // A reader that fails for 0 is no error: the text stays unchanged and the call succeeds with
  // both counts at zero.
  macro_argument_view current;
  // A token that is a lone backslash is the line loop's to skip.
  if (reader(0, &current) == FAILED || std::strcmp(text, "\\") == 0)
    return SUCCEEDED;
  if (std::strpbrk(text, "\\?") == nullptr)
    return SUCCEEDED;

  int count = 0;
  int numbered = 0;
  std::string out;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    char c = text[i];
    // With i below length, text[i + 1] is at worst the terminating NUL.
    char next = text[i + 1];
    // Only 1 to 9 start a definition reference, so a lone "?" or "?0" is copied as it stands.
    if (c == '?' && next >= '1' && next <= '9') {
      i++;
      int32_t number = read_number(text, &i);
      if (expand_definition_reference(reader, number, &out) == FAILED)
        return FAILED;
      count++;
      continue;
    }
    if (c != '\\') {
      out += c;
      i++;
      continue;
    }
    // Both characters go out together, so the second backslash of a pair cannot start a reference:
    // "\\1" stays "\\1".
    if (next == '"' || next == '0' || next == '\\' || next == 'n' || next == 'r' || next == 't' || next == 'x') {
      // Escapes: processed later by the string readers.
      out += c;
      out += next;
      i += 2;
      continue;
    }
    // After the first character "\?" is an escaped question mark: "a\?1" gives "a?1", while "\?1"
    // at the start goes on to the argument-kind branch below.
    if (next == '?' && i > 0) {
      out += '?';
      i += 2;
      continue;
    }
    // An invocation_number of 1 gives "0"; compare_macro_reference in the token reader subtracts
    // the same 1.
    if (next == '@') {
      out += std::to_string(current.invocation_number - 1);
      i += 2;
      count++;
      continue;
    }
    if (next == '?') {
      // Without digits the number stays 0, which the range test refuses.
      i += 2;
      int32_t number = read_number(text, &i);
      macro_argument_view view;
      if (reader(number, &view) == FAILED || number < 1 || number > view.argument_count) {
        report_error(error_type::INPUT_NUMBER,
                     "EXPAND_MACRO_ARGUMENTS: Macro \"%s\" wasn't called with enough arguments, \\?%d is out of "
                     "range.\n",
                     macro_name_of(current), number);
        return FAILED;
      }
      out += argument_kind_name(view);
      count++;
      continue;
    }
    if (next == '.') {
      out += macro_name_of(current);
      i += 2;
      count++;
      continue;
    }
    if (next == '!') {
      out += active_files.empty() ? "" : get_file_name(active_files.back().file_id);
      i += 2;
      count++;
      continue;
    }
    // A longer text that ends in a backslash also fails here, with next being the NUL.
    if (!is_decimal_digit(next)) {
      report_error(error_type::INPUT_NUMBER, "EXPAND_MACRO_ARGUMENTS: Unsupported special character '%c'.\n", next);
      return FAILED;
    }
    const size_t start = i;
    i++;
    // Takes every digit that follows: "\12" is argument 12, not argument 1 and a "2".
    int32_t number = read_number(text, &i);
    macro_argument_view view;
    if (reader(number, &view) == FAILED || number > view.argument_count || number < 1) {
      report_error(error_type::INPUT_NUMBER,
                   "EXPAND_MACRO_ARGUMENTS: Macro \"%s\" wasn't called with enough arguments, \\%d is out of "
                   "range.\n",
                   macro_name_of(current), number);
      return FAILED;
    }
    // Each numbered reference overwrites this flag, so with several in one text the last one
    // decides.
    operand_is_immediate = view.is_immediate;
    count++;
    numbered++;
    // The text stands for the argument's value only when it is exactly the
    // reference: "\1_y" is a name even when argument 1 is a number.
    const bool whole = whole_kind != nullptr && start == 0 && i == length;
    switch (view.kind) {
      case SUCCEEDED:
      case NUMBER_FLOAT:
        // With argument 1 equal to 5, "\1" alone returns 5 in whole_value and an empty text, while
        // "\1_y" becomes "5_y".
        if (whole) {
          *whole_kind = view.kind == NUMBER_FLOAT && float_results_wanted ? NUMBER_FLOAT : SUCCEEDED;
          if (whole_value != nullptr)
            *whole_value = view.value;
          text[0] = '\0';
          if (replacements != nullptr)
            *replacements = count;
          if (numbered_references != nullptr)
            *numbered_references = numbered;
          return SUCCEEDED;
        }
        out += std::to_string(static_cast<int32_t>(view.value));
        break;
      // The argument's text is not scanned again in this pass; references inside it are left to
      // the nested variant.
      case NUMBER_LABEL:
      case NUMBER_STRING:
        append_argument_text(&out, view);
        break;
      // A pending calculation has no text form, so it can only be handed on whole: "\1" works if
      // the caller gave whole_kind, "a\1" fails.
      case NUMBER_STACK:
        if (whole) {
          *whole_kind = NUMBER_STACK;
          if (whole_value != nullptr)
            *whole_value = view.value;
          text[0] = '\0';
          if (replacements != nullptr)
            *replacements = count;
          if (numbered_references != nullptr)
            *numbered_references = numbered;
          return SUCCEEDED;
        }
        report_error(error_type::INPUT_NUMBER,
                     "EXPAND_MACRO_ARGUMENTS: Macro argument \\%d is a pending stack calculation and cannot be "
                     "expanded into a string.\n",
                     number);
        return FAILED;
      default:
        report_error(error_type::INPUT_NUMBER,
                     "EXPAND_MACRO_ARGUMENTS: Macro argument \\%d is of unknown type, please submit a bug report.\n",
                     number);
        return FAILED;
    }
  }
  // The string may grow freely during the scan; this one test keeps the copy, NUL included, within
  // MAX_NAME_LENGTH bytes.
  if (out.size() > static_cast<size_t>(MAX_NAME_LENGTH - 1)) {
    report_error(error_type::INPUT_NUMBER,
                 "EXPAND_MACRO_ARGUMENTS: The result string is too large, increase MAX_NAME_LENGTH and compile ZEB "
                 "again.\n");
    return FAILED;
  }
  std::memcpy(text, out.c_str(), out.size() + 1);
  if (replacements != nullptr)
    *replacements = count;
  if (numbered_references != nullptr)
    *numbered_references = numbered;
  return SUCCEEDED;
}

int expand_macro_arguments(char *text, int *replacements, int *numbered_references, int *whole_kind,
                           double *whole_value) {
  return expand_macro_arguments_using(get_macro_argument, text, replacements, numbered_references, whole_kind,
                                      whole_value);
}

int expand_macro_arguments_nested_using(macro_argument_reader reader, char *text, int *whole_kind,
                                        double *whole_value) {
  // NUMBER_LABEL means "still text"; the loop below stops as soon as a pass changes it.
  if (whole_kind != nullptr)
    *whole_kind = NUMBER_LABEL;
  // rewrite_name also tests macro_depth, so it must be put back on failure too. The loop is left
  // only by break, which leads to the restore below.
  const int32_t saved_depth = macro_depth;
  int result = SUCCEEDED;
  for (;;) {
    int replacements = 0;
    int numbered = 0;
    result = expand_macro_arguments_using(reader, text, &replacements, &numbered, whole_kind, whole_value);
    if (result == FAILED || (whole_kind != nullptr && *whole_kind != NUMBER_LABEL))
      break;
    // An argument written as "\1" in an enclosing macro resolves there.
    if (numbered == 0 || macro_depth <= 1)
      break;
    // Example at depth 2: "\1" whose argument text is "\2" becomes "\2", and the second pass, at
    // depth 1, looks up argument 2 of the enclosing macro. A pass that replaced no numbered
    // reference ends the loop.
    macro_depth--;
  }
  macro_depth = saved_depth;
  return result;
}

int expand_macro_arguments_nested(char *text, int *whole_kind, double *whole_value) {
  return expand_macro_arguments_nested_using(get_macro_argument, text, whole_kind, whole_value);
}
