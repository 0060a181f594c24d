// Phase 1: the single pass over the program text. Every token is a
// directive, an instruction, a label, an assignment or a macro call;
// whatever has an address goes into the data stream for the later phases.
#include <cstring>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

int32_t errors_continued = 0;  // set by phase 1 under -c; read by phase 4

namespace {

// The token as read, for "Couldn't parse": handlers may overwrite token_buffer.
// It is copied only before something may change token_buffer (a directive,
// a label's colon, the split of an unrecognised token); until then
// token_buffer itself holds the token as read (the encoder only reads it).
char token_as_read[sizeof(token_buffer)];
bool token_saved = false;

void save_token() {
  if (token_saved)
    return;
  std::memcpy(token_as_read, token_buffer, static_cast<size_t>(token_length) + 1);
  token_saved = true;
}

const char *token_text_as_read() { return token_saved ? token_as_read : token_buffer; }
// Where the current token starts in source_text. An assignment is read again
// from there: the token itself may differ from the text (a string definition
// or a macro argument replaced it), so its length cannot find the start.
int32_t token_start = 0;

// The macro that the token names (the current namespace first), or null.
int find_called_macro(const char *name, macro_record **macro) { return find_macro(name, 1, macro); }

int define_label(const char *label, bool had_colon) {
  if (options.output_kind == OUTPUT_KIND_LIBRARY && !section_open) {
    report_error(error_type::LOGIC_ERROR, "All labels must be inside sections when compiling a library.\n");
    return FAILED;
  }
  if (std::strlen(label) > static_cast<size_t>(MAX_NAME_LENGTH - 1)) {
    report_error(error_type::NONE, "The label \"%s\" is too long. Max label length is %d characters.\n", label,
                 MAX_NAME_LENGTH);
    return FAILED;
  }
  if (bankheader_open) {
    report_error(error_type::LOGIC_ERROR, "BANKHEADER sections don't take labels.\n");
    return FAILED;
  }
  if (!had_colon && !options.colonless_labels) {
    report_error(error_type::ERROR, "Cannot process \"%s\". Syntax error?\n", label);
    return FAILED;
  }
  // Inside a macro: the CHILDLABELS prefix, or the macro's isolation
  // namespace. A file's namespace is the later phases' to add ("t" command).
  char name[MAX_NAME_LENGTH + 1];
  std::memcpy(name, label, std::strlen(label) + 1);
  if (macro_depth > 0) {
    if (apply_macro_local_prefix(1, name, sizeof(name)) == FAILED)
      return FAILED;
    if (labels_get_namespace() == 1 && add_namespace_to_a_label(name, sizeof(name), 0) == FAILED)
      return FAILED;
  }
  if (add_label_to_label_stack(name) == FAILED)
    return FAILED;
  stream_command(stream_op::LINE, current_line());
  stream_command_text(stream_op::LABEL, name);
  return SUCCEEDED;
}

// -c goes on with the next line; the run still fails at the end of phase 4.
int cannot_process(const char *token) {
  report_error(error_type::ERROR, "Cannot process \"%s\". Syntax error?\n", token);
  if (!options.continue_after_errors)
    return FAILED;
  while (source_cursor < source_size && source_text[source_cursor] != '\n')
    source_cursor++;
  if (source_cursor < source_size) {
    source_cursor++;
    count_line_break();
  }
  errors_continued = 1;
  return SUCCEEDED;
}

int assign() {
  source_cursor = token_start;
  return define_assignment();
}

// A token that is no directive, no instruction and no label with a colon at
// the start of a line: a macro call, an assignment or a label.
int resolve_unrecognised() {
  save_token();
  const int32_t length = token_length;
  char *cut = std::strpbrk(token_buffer, ":=");

  if (cut == nullptr) {
    macro_record *macro = nullptr;
    if (find_called_macro(token_buffer, &macro) == FAILED)
      return FAILED;
    if (!at_line_start || macro != nullptr) {
      if (compare_next_symbol("="))
        return assign();
      if (macro == nullptr)
        return cannot_process(token_buffer);
      return call_macro(macro);
    }
  }

  at_line_start = 0;
  const bool has_equals = std::memchr(token_buffer, '=', length) != nullptr;
  const bool had_colon = cut != nullptr && *cut == ':';
  const int32_t cut_at = cut == nullptr ? length : static_cast<int32_t>(cut - token_buffer);
  if (cut_at == 0)  // ":x" or "=x": nothing to name
    return cannot_process(token_buffer);
  if (cut != nullptr)
    *cut = 0;
  if (has_equals || compare_next_symbol("="))
    return assign();
  // "loop:nop": the instruction after the colon is read next, from the text.
  // A token that a string definition replaced has no such text behind its
  // colon: stepping back would read other text again (or loop for ever).
  const bool more_after_colon = cut != nullptr && cut_at + 1 < length;
  if (more_after_colon && (source_cursor - token_start != length ||
                           std::memcmp(source_text + token_start, token_as_read, static_cast<size_t>(length)) != 0))
    return cannot_process(token_as_read);
  if (define_label(token_buffer, had_colon) == FAILED)
    return FAILED;
  if (more_after_colon)
    source_cursor = token_start + cut_at + 1;
  return SUCCEEDED;
}

}  // namespace

int classify_token() {
  if (token_buffer[0] == '.') {
    save_token();
    int result = dispatch_directive();
    if (result != NOT_A_DIRECTIVE)
      return result;
  }
  // "X: = 5" at the start of a line is an assignment, which the caller makes.
  if (token_length > 1 && token_buffer[token_length - 1] == ':' && at_line_start && !compare_next_symbol("=")) {
    save_token();
    token_buffer[--token_length] = 0;
    at_line_start = 0;
    return define_label(token_buffer, true);
  }
  allow_label_address_lookup = 0;
  return encode_instruction();
}

int phase_1() {
  if (options.verbosity >= VERBOSITY_FULL)
    console_print(1, "Pass 1...\n");
  for (slot_record &slot : slots) {
    slot.name.clear();
    slot.size = 0;
  }
  clear_label_stack();
  source_cursor = 0;
  if (options.output_kind != OUTPUT_KIND_LIBRARY) {
    stream_command2(stream_op::BANK_SLOT, 0, 0);
    stream_command(stream_op::ORIGIN, 0);
  }

  while (true) {
    // Only inside a macro can the line have been replaced, and only here.
    const bool in_macro = macro_depth > 0;
    if (in_macro && run_macro_replacements() == FAILED)
      return FAILED;
    int result = get_next_token();
    token_start = token_start_index;
    if (result != SUCCEEDED && in_macro)
      restore_replaced_line();
    if (result == FAILED)
      return FAILED;
    if (result == TOKEN_STRING) {
      report_error(error_type::LOGIC_ERROR, "Encountered quoted string \"%s\" where no quoted string should be.\n",
                   token_buffer);
      return FAILED;
    }
    // The loader ends every text with its end marker; running out of text
    // without one would otherwise read empty tokens for ever.
    if (token_length == 0 && source_cursor >= source_size)
      return FAILED;
    if (token_length == 1 && token_buffer[0] == '\\') {
      if (in_macro)
        restore_replaced_line();
      continue;
    }

    token_saved = false;
    result = classify_token();
    allow_label_address_lookup = 1;
    if (in_macro)
      restore_replaced_line();

    switch (result) {
      case SUCCEEDED:
        break;
      case END_OF_SOURCE:
        return SUCCEEDED;
      case NOT_RECOGNISED:
        if (resolve_unrecognised() == FAILED)
          return FAILED;
        break;
      case FAILED:
        report_error(error_type::ERROR, "Couldn't parse \"%s\".\n", token_text_as_read());
        return FAILED;
      default:
        console_print(1, "PHASE_1: Internal error, unknown return type %d.\n", result);
        return FAILED;
    }
  }
}
