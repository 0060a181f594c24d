// The internal file markers that include_file wraps around every file:
// ".CHANGEFILE" opens a file's text, ".E" closes it. They keep the active-file
// stack, the call stack of error traces and the data stream's file and
// namespace commands in step with the text being read.
#include <cstring>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "phase1.h"
#include "source.h"

namespace {

const char CHANGEFILE_INTERNAL_ERROR[] = "Internal error in (internal) .CHANGEFILE. Please submit a bug report...\n";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool same_word_ignoring_case(const char *text, int32_t length, const char *word) {
  if (static_cast<size_t>(length) != std::strlen(word))
    return false;
  for (int32_t i = 0; i < length; i++) {
    char a = text[i];
    if (a >= 'a' && a <= 'z')
      a = static_cast<char>(a - 'a' + 'A');
    if (a != word[i])
      return false;
  }
  return true;
}

// A decimal integer filling text[start, end) exactly.
bool parse_int(const char *text, int32_t start, int32_t end, int32_t *value) {
  int32_t i = start;
  bool negative = false;
  if (i < end && text[i] == '-') {
    negative = true;
    i++;
  }
  if (i >= end)
    return false;
  int64_t result = 0;
  for (; i < end; i++) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    result = result * 10 + (text[i] - '0');
    if (result > INT32_MAX)
      return false;
  }
  *value = static_cast<int32_t>(negative ? -result : result);
  return true;
}

// The next blank-delimited word on the marker's line, from *position.
void next_word(int32_t *position, int32_t line_end, int32_t *start, int32_t *end) {
  int32_t i = *position;
  while (i < line_end && is_blank(source_text[i]))
    i++;
  *start = i;
  while (i < line_end && !is_blank(source_text[i]))
    i++;
  *end = i;
  *position = i;
}

int set_filename_definitions(const char *name) {
  int32_t length = static_cast<int32_t>(std::strlen(name));
  if (redefine_definition("ZEB_FILENAME", name, DEFINITION_KIND_STRING, length, 0) == FAILED)
    return FAILED;
  return redefine_definition("zeb_filename", name, DEFINITION_KIND_STRING, length, 0);
}

bool known_file_id(int32_t file_id) { return file_id >= 1 && static_cast<size_t>(file_id) <= file_registry.size(); }

void stream_namespace(const std::string &name_space) {
  if (name_space.empty()) {
    stream_command(stream_op::NAMESPACE, NAMESPACE_NONE);
    return;
  }
  stream_command_int_text(stream_op::NAMESPACE, NAMESPACE_NAMED, name_space.c_str());
}

// The include's own position goes on the call stack, so that a trace shows
// one "<-" line per include level.
int push_include_position() {
  if (active_files.empty())
    return SUCCEEDED;
  const active_file &current = active_files.back();
  const char *name = get_file_name(current.file_id);
  if (std::strlen(name) > static_cast<size_t>(MAX_NAME_LENGTH)) {
    report_error(error_type::ERROR,
                 "The source file name \"%s\" is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH "
                 "in shared.h and recompile ZEB.\n",
                 name, MAX_NAME_LENGTH);
    return FAILED;
  }
  // The marker's leading line break has just been counted for this file,
  // but it stands for no line of its own.
  int32_t line = current.line - (line_numbering_enabled != 0 ? 1 : 0);
  const char *macro = active_macro_name();
  call_stack.push_back(call_stack_entry{name, line, macro != nullptr ? macro : ""});
  return SUCCEEDED;
}

}  // namespace

int process_changefile_marker() {
  // The marker is "<blank><id> NAMESPACE <name> <level>" or
  // "<blank><id> NONAMESPACE <level>" up to its line break, which is left for
  // the reader: counted for the new file, it makes the first line line 1.
  const int32_t break_was_counted = line_numbering_enabled != 0 ? 1 : 0;
  if (push_include_position() == FAILED)
    return FAILED;

  int32_t line_end = source_cursor;
  while (line_end < source_size && source_text[line_end] != '\n')
    line_end++;
  int32_t position = source_cursor;
  int32_t start = 0;
  int32_t end = 0;

  next_word(&position, line_end, &start, &end);
  int32_t file_id = 0;
  if (!parse_int(source_text, start, end, &file_id)) {
    report_error(error_type::DIRECTIVE_ERROR, "%s", CHANGEFILE_INTERNAL_ERROR);
    return FAILED;
  }
  active_files.push_back(active_file{file_id, 0, std::string(), break_was_counted});

  if (options.extra_builtins != 0) {
    if (!known_file_id(file_id)) {
      report_error(error_type::DIRECTIVE_ERROR, "Internal error: Could not find the name of file %d.\n", file_id);
      return FAILED;
    }
    if (set_filename_definitions(get_file_name(file_id)) == FAILED)
      return FAILED;
  }
  stream_command(stream_op::FILE_ID, file_id);
  open_file_depth++;

  next_word(&position, line_end, &start, &end);
  if (same_word_ignoring_case(source_text + start, end - start, "NAMESPACE")) {
    // The namespace runs to the last blank of the line; the level follows it.
    int32_t name_start = position;
    while (name_start < line_end && is_blank(source_text[name_start]))
      name_start++;
    int32_t name_end = line_end;
    while (name_end > name_start && is_blank(source_text[name_end - 1]))
      name_end--;
    int32_t level_start = name_end;
    while (level_start > name_start && !is_blank(source_text[level_start - 1]))
      level_start--;
    name_end = level_start;
    while (name_end > name_start && is_blank(source_text[name_end - 1]))
      name_end--;
    if (name_end - name_start >= 2 && source_text[name_start] == '"' && source_text[name_end - 1] == '"') {
      name_start++;
      name_end--;
    }
    if (name_end <= name_start) {
      report_error(error_type::DIRECTIVE_ERROR, "Internal error: Namespace string is missing.\n");
      return FAILED;
    }
    std::string name_space(source_text + name_start, static_cast<size_t>(name_end - name_start));
    if (name_space.find('.') != std::string::npos) {
      report_error(error_type::DIRECTIVE_ERROR, "Namespace (here \"%s\") cannot contain a dot.\n", name_space.c_str());
      return FAILED;
    }
    stream_namespace(name_space);
    active_files.back().name_space = std::move(name_space);
    position = level_start;
  } else if (same_word_ignoring_case(source_text + start, end - start, "NONAMESPACE")) {
    stream_command(stream_op::NAMESPACE, NAMESPACE_NONE);
  } else {
    report_error(error_type::DIRECTIVE_ERROR, "Internal error: NAMESPACE/NONAMESPACE is missing.\n");
    return FAILED;
  }

  next_word(&position, line_end, &start, &end);
  int32_t level = 0;
  int32_t rest = position;
  while (rest < line_end && is_blank(source_text[rest]))
    rest++;
  if (!parse_int(source_text, start, end, &level) || rest != line_end) {
    report_error(error_type::DIRECTIVE_ERROR, "%s", CHANGEFILE_INTERNAL_ERROR);
    return FAILED;
  }
  include_isolation_level = level;
  source_cursor = line_end;
  return SUCCEEDED;
}

int process_end_file_marker() {
  // A repetition cannot go on past the end of its file: its .ENDR would
  // jump back into a file that has ended.
  if (check_repetitions_closed_in_file(open_file_depth) == FAILED)
    return FAILED;
  if (!active_files.empty()) {
    const int32_t break_was_counted = active_files.back().opening_break_counted;
    active_files.pop_back();
    if (!active_files.empty()) {
      active_file &below = active_files.back();
      stream_command(stream_op::FILE_ID, below.file_id);
      stream_namespace(below.name_space);
      // the line break in front of the start marker was counted for it
      if (break_was_counted != 0)
        below.line--;
    }
  }
  stream_command_bare(stream_op::FILE_END);
  open_file_depth--;
  if (open_file_depth <= 0) {
    open_file_depth = 0;
    return END_OF_SOURCE;
  }
  if (options.extra_builtins != 0 && !active_files.empty() &&
      set_filename_definitions(get_file_name(active_files.back().file_id)) == FAILED)
    return FAILED;
  if (include_isolation_level == 1 || include_isolation_level == 2)
    include_isolation_level = 0;
  else if (include_isolation_level > 2)
    include_isolation_level--;
  if (call_stack.empty()) {
    report_error(error_type::ERROR,
                 "Calling _call_stack_item_pop(), but the call stack is empty! Please submit a bug report!\n");
    return FAILED;
  }
  call_stack.pop_back();
  return SUCCEEDED;
}
