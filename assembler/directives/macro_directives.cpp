// The macro directives: .MACRO records a body without assembling it, .ENDM
// ends the running call, .SHIFT, .INVOKE and .DELMACRO; and the filter-macro
// data directives .DBM, .DWM, .DLM, .DDM and .FILTER, which run a macro once
// per data item.
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "hashmap.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

// A callable macro is in this list and in macro_names; a deleted one is in macros_retired instead.
// new_macro and unlink_macro change list and map together, so a lookup by name finds callable
// macros while a lookup by id searches both lists.
macro_record *macros_first = nullptr;  // every callable macro in definition order; .MACRO appends

namespace {

// Tail of the list, so that appending needs no walk. It is null exactly when macros_first is null.
macro_record *macros_last = nullptr;
// Deleted macros: the stream still names them by id.
macro_record *macros_retired = nullptr;
hash_map *macro_names = nullptr;  // name -> macro_record, the callable ones
// Ids are not handed out again before free_macro_records, so the id of a deleted macro cannot come
// to mean a newer macro of the same name.
int32_t macro_id_counter = 1;

// Reading past the end gives '\0', which lets the scanners below look several characters ahead
// without a bounds check of their own.
inline char text_char(int32_t index) { return index < source_size ? source_text[index] : '\0'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

void skip_blanks() {
  while (is_blank(text_char(source_cursor))) {
    source_cursor++;
    at_line_start = 0;
  }
}

// The word at the cursor on this line (blanks first), as [start, end).
void word_on_line(int32_t *start, int32_t *end) {
  // The scan uses a local index and leaves source_cursor alone, so take_keyword can turn a word
  // down and the next caller still finds it.
  int32_t i = source_cursor;
  while (is_blank(text_char(i)) || text_char(i) == ',')
    i++;
  *start = i;
  // Parentheses end a word without being taken: from "a, b)" the words are "a" and "b", and
  // directive_macro then sees the ')' itself. At the end of the line start equals end, which
  // callers read as no word.
  while (i < source_size && !is_blank(source_text[i]) && source_text[i] != '\n' && source_text[i] != ',' &&
         source_text[i] != '(' && source_text[i] != ')')
    i++;
  *end = i;
}

// 1 when the next word on this line is keyword (ignoring case); it is consumed.
bool take_keyword(const char *keyword) {
  int32_t start = 0;
  int32_t end = 0;
  word_on_line(&start, &end);
  const int32_t length = static_cast<int32_t>(std::strlen(keyword));
  // Comparing lengths first makes this a whole-word test: "ARGSX" is not ARGS.
  if (end - start != length)
    return false;
  for (int32_t i = 0; i < length; i++) {
    char c = source_text[start + i];
    // Only the source letter is raised to upper case, so callers must pass the keyword in
    // capitals.
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i])
      return false;
  }
  source_cursor = end;
  return true;
}

// An argument name: the next word on this line, or false at its end.
bool take_argument_name(std::string *name) {
  int32_t start = 0;
  int32_t end = 0;
  word_on_line(&start, &end);
  if (end == start)
    return false;
  name->assign(source_text + start, static_cast<size_t>(end - start));
  source_cursor = end;
  return true;
}

bool text_is(int32_t at, const char *word) {
  for (int32_t i = 0; word[i] != '\0'; i++)
    if (text_char(at + i) != word[i])
      return false;
  return true;
}

// Used after a matched word, so that ".ENDMX" does not pass for ".ENDM".
bool ends_word(int32_t at) {
  char c = text_char(at);
  return c == ' ' || c == '\n' || c == '\t';
}

void set_current_line(int32_t line) {
  if (!active_files.empty())
    active_files.back().line = line;
}

// From the body start to just after its .ENDM; every line break is counted.
int skip_macro_body(const macro_record *macro, int32_t directive_line) {
  int32_t i = source_cursor;
  // The body is scanned as raw text, not as tokens: conditionals and macro calls in it are not
  // carried out here.
  while (i < source_size) {
    char c = source_text[i];
    if (c == '\n') {
      source_cursor = i + 1;
      count_line_break();
      i++;
      continue;
    }
    if (c == '.') {
      // A lone ".E" stops the search just as the end of the text does, and leads to the message
      // below. ".ENDM" has an N after the E and goes on to the next test.
      if (text_char(i + 1) == 'E' && ends_word(i + 2))
        break;
      if ((text_is(i, ".ENDM") || text_is(i, ".endm")) && ends_word(i + 5)) {
        // 5 is the length of ".ENDM". The blank or line break after it stays unread, so that line
        // break is not counted here.
        source_cursor = i + 5;
        return SUCCEEDED;
      }
    }
    i++;
  }
  source_cursor = i;
  // The scan has counted lines up to where it stopped; putting the line back makes the message
  // point at the .MACRO.
  set_current_line(directive_line);
  report_error(error_type::DIRECTIVE_ERROR, "MACRO \"%s\" wasn't terminated with .ENDM.\n", macro->name.c_str());
  return FAILED;
}

macro_record *new_macro(const char *name) {
  macro_record *macro = new (std::nothrow) macro_record;
  if (macro == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of memory while allocating room for a new .MACRO.\n");
    return nullptr;
  }
  macro->name = name;
  macro->id = macro_id_counter++;
  if (macro_names == nullptr)
    macro_names = map_create();
  // The map comes before the list: if it fails, nothing links to the record yet and it can be
  // deleted at once. The name has to be set by now, as it is the key.
  if (macro_names == nullptr || map_insert(macro_names, macro->name.c_str(), macro) != 0) {
    delete macro;
    report_error(error_type::DIRECTIVE_ERROR, "Out of memory while allocating room for a new .MACRO.\n");
    return nullptr;
  }
  if (macros_last == nullptr)
    macros_first = macro;
  else
    macros_last->next = macro;
  macros_last = macro;
  return macro;
}

void unlink_macro(macro_record *macro) {
  map_erase(macro_names, macro->name.c_str());
  macro_record *before = nullptr;
  for (macro_record *m = macros_first; m != nullptr; before = m, m = m->next) {
    if (m != macro)
      continue;
    if (before == nullptr)
      macros_first = m->next;
    else
      before->next = m->next;
    // When the last macro goes, the tail moves back to the one before. For a sole macro that is
    // null, so the next new_macro sets macros_first again.
    if (macros_last == m)
      macros_last = before;
    break;
  }
  // The record is kept, not deleted. Its next field now serves the retired list, so this must come
  // after the loop has read the old value.
  macro->next = macros_retired;
  macros_retired = macro;
}

// The macro that a filter directive or .INVOKE names; null after a message.
macro_record *lookup_named_macro(const char *name, const char *missing_format) {
  macro_record *macro = nullptr;
  // FAILED and a null macro are separate outcomes: missing_format is printed just for the second,
  // with the name as its one argument.
  if (find_macro(name, 1, &macro) == FAILED)
    return nullptr;
  if (macro == nullptr)
    report_error(error_type::DIRECTIVE_ERROR, missing_format, name);
  return macro;
}

}  // namespace

macro_record *find_macro_by_name(const char *name) {
  if (macro_names == nullptr)
    return nullptr;
  void *value = nullptr;
  map_find(macro_names, name, &value);
  return static_cast<macro_record *>(value);
}

macro_record *find_macro_by_id(int32_t id) {
  for (macro_record *m = macros_first; m != nullptr; m = m->next)
    if (m->id == id)
      return m;
  for (macro_record *m = macros_retired; m != nullptr; m = m->next)
    if (m->id == id)
      return m;
  return nullptr;
}

void shift_macro_positions(int32_t position, int32_t delta) {
  // A body that starts exactly at position moves too: with position 100 and delta 20, a start of
  // 100 becomes 120 and a start of 99 stays.
  for (macro_record *m = macros_first; m != nullptr; m = m->next)
    if (m->body_start >= position)
      m->body_start += delta;
}

void shift_macro_and_repetition_positions(int32_t position, int32_t delta) {
  shift_macro_positions(position, delta);
  shift_repetition_positions(position, delta);
}

void free_macro_records() {
  // The lists own their records, retired ones included. The next pointer is read before the
  // delete, since the record is gone afterwards.
  for (macro_record *list : {macros_first, macros_retired}) {
    while (list != nullptr) {
      macro_record *next = list->next;
      delete list;
      list = next;
    }
  }
  macros_first = nullptr;
  macros_last = nullptr;
  macros_retired = nullptr;
  if (macro_names != nullptr)
    map_destroy(macro_names);
  macro_names = nullptr;
  macro_id_counter = 1;
}

int directive_macro(int) {
  if (inside_dstruct) {
    report_error(error_type::DIRECTIVE_ERROR, "You can't define a macro inside .DSTRUCT.\n");
    return FAILED;
  }
  // Taken before the body is skipped, because skipping moves the current line on.
  const int32_t directive_line = current_line();
  if (get_next_plain_string() == FAILED)
    return FAILED;
  if (label_text[0] == '\0') {
    report_error(error_type::DIRECTIVE_ERROR, ".MACRO needs a name.\n");
    return FAILED;
  }
  // Deleted macros are not in the map, so a name can be defined again after .DELMACRO.
  if (find_macro_by_name(label_text) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, ".MACRO \"%s\" was defined for the second time.\n", label_text);
    return FAILED;
  }
  macro_record *macro = new_macro(label_text);
  if (macro == nullptr)
    return FAILED;
  if (!active_files.empty()) {
    const active_file &file = active_files.back();
    macro->file_id = file.file_id;
    macro->file_namespace = file.name_space;
    if (include_isolation_level > 0)
      macro->isolation_namespace = file.name_space;
  }

  std::string name;
  skip_blanks();
  // The "(a, b)" form. Commas and blanks both separate names, and a line break ends the list as
  // ')' does.
  if (text_char(source_cursor) == '(') {
    source_cursor++;
    for (;;) {
      while (is_blank(text_char(source_cursor)) || text_char(source_cursor) == ',')
        source_cursor++;
      char c = text_char(source_cursor);
      if (c == ')') {
        source_cursor++;
        break;
      }
      if (c == '\n' || c == '\0' || !take_argument_name(&name))
        break;
      macro->argument_names.push_back(name);
    }
  }
  // These words may come in any order or be repeated, since they just set flags; ISOLATED equals
  // ISOLATELOCAL plus ISOLATEUNNAMED.
  for (;;) {
    if (take_keyword("ISOLATED")) {
      macro->isolate_local = 1;
      macro->isolate_unnamed = 1;
    } else if (take_keyword("ISOLATELOCAL")) {
      macro->isolate_local = 1;
    } else if (take_keyword("ISOLATEUNNAMED")) {
      macro->isolate_unnamed = 1;
    } else if (take_keyword("CHILDLABELS")) {
      macro->child_labels = 1;
    } else {
      break;
    }
  }
  // ARGS takes the remaining words of the line as names, so the flag words must stand before it.
  // The names join those in parentheses: "m(a) ARGS b" has the arguments a and b.
  if (take_keyword("ARGS")) {
    size_t before = macro->argument_names.size();
    while (take_argument_name(&name))
      macro->argument_names.push_back(name);
    if (macro->argument_names.size() == before) {
      report_error(error_type::DIRECTIVE_ERROR, "MACRO \"%s\" is missing argument names?\n", macro->name.c_str());
      return FAILED;
    }
  }
  // Start and line must be noted before skip_macro_body moves both. The body begins right behind
  // the header, so the header's own line break belongs to it.
  macro->body_start = source_cursor;
  macro->body_line = current_line();
  if (skip_macro_body(macro, directive_line) == FAILED)
    return FAILED;
  // Every call reads the body from here: no include may overwrite it.
  keep_source_text_before(source_cursor);
  return SUCCEEDED;
}

int directive_endm(int) { return end_macro_call(); }

int directive_shift(int) { return shift_macro_arguments(); }

int directive_invoke(int) {
  int result;
  {
    // The braces end the lifetime of the switch once the operand is read, so the macro call below
    // runs outside it.
    mode_switch calculations(&input_number_expects_calculations, 0);
    result = input_number();
  }
  if (result == FAILED)
    return FAILED;
  if (result == NUMBER_END_OF_LINE) {
    report_error(error_type::DIRECTIVE_ERROR, ".INVOKE needs a macro name.\n");
    return FAILED;
  }
  if (result != NUMBER_LABEL && result != NUMBER_STRING) {
    report_error(error_type::DIRECTIVE_ERROR, ".INVOKE needs a macro name or a string containing one.\n");
    return FAILED;
  }
  macro_record *macro = lookup_named_macro(label_text, ".INVOKE cannot find macro \"%s\".\n");
  if (macro == nullptr)
    return FAILED;
  return call_macro(macro);
}

int directive_delmacro(int) {
  if (get_next_plain_string() == FAILED)
    return FAILED;
  macro_record *macro = find_macro_by_name(label_text);
  if (macro == nullptr) {
    // The full name is tried first, then the part after the first dot: "lib.delay" falls back to
    // "delay". If neither exists, a warning is enough and assembly goes on.
    const char *dot = std::strchr(label_text, '.');
    if (dot != nullptr)
      macro = find_macro_by_name(dot + 1);
    if (macro == nullptr) {
      report_error(error_type::WARNING, "Could not .DELMACRO \"%s\".\n", label_text);
      return SUCCEEDED;
    }
  }
  if (macro_is_running(macro)) {
    report_error(error_type::DIRECTIVE_ERROR, "Cannot .DELMACRO currently active macro \"%s\".\n", macro->name.c_str());
    return FAILED;
  }
  unlink_macro(macro);
  return SUCCEEDED;
}

// .DBM, .DWM, .DLM, .DDM and .FILTER: "macro data ...".
int directive_filter_macro(int) {
  char shown[MAX_NAME_LENGTH + 1];
  // token_buffer holds the directive, and + 1 skips its dot. The copy outlives the reading of the
  // macro name, for the messages and for run_filter_macro.
  copy_text_bounded(shown, sizeof(shown), token_buffer + 1);
  int call_kind = 0;
  if (compare_ignoring_case(shown, "DBM") == 0)
    call_kind = MACRO_CALL_DBM;
  else if (compare_ignoring_case(shown, "DWM") == 0)
    call_kind = MACRO_CALL_DWM;
  else if (compare_ignoring_case(shown, "DLM") == 0)
    call_kind = MACRO_CALL_DLM;
  else if (compare_ignoring_case(shown, "DDM") == 0)
    call_kind = MACRO_CALL_DDM;
  else if (compare_ignoring_case(shown, "FILTER") == 0)
    call_kind = MACRO_CALL_FILTER;
  else {
    report_error(error_type::DIRECTIVE_ERROR,
                 "Unsupported filter macro directive \"%s\". Please submit a bug report!\n", shown);
    return FAILED;
  }
  int result;
  {
    mode_switch calculations(&input_number_expects_calculations, 0);
    result = input_number();
  }
  if (result == FAILED)
    return FAILED;
  if (result != NUMBER_LABEL) {
    // The operand reader has already passed the line break; stepping back leaves it to be read
    // again.
    if (result == NUMBER_END_OF_LINE && source_cursor > 0 && source_text[source_cursor - 1] == '\n')
      source_cursor--;
    report_error(error_type::DIRECTIVE_ERROR, ".%s requires macro name.\n", shown);
    return FAILED;
  }
  macro_record *macro = lookup_named_macro(label_text, "No MACRO \"%s\" defined.\n");
  if (macro == nullptr)
    return FAILED;
  return run_filter_macro(macro, call_kind, shown, 1);
}
