// The repetition directives: .REPT/.REPEAT and .WHILE repeat the lines up
// to .ENDR by jumping back in the program text; .ENDR/.CONTINUE end a round,
// .BREAK leaves the innermost repetition. A body that is not run is skipped
// by a scan that ignores quoted strings and expands nothing.
#include <cstring>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

constexpr int REPEAT_MODE_CONDITION = 1;  // the .WHILE row's mode
constexpr int ENDR_MODE_CONTINUE = 1;     // the .CONTINUE row's mode

struct repetition_record {
  int32_t restart_position = 0;  // just after the directive's name
  int32_t restart_line = 0;      // the directive's line
  int32_t remaining = 0;         // rounds still to run, or the last condition value
  int32_t step = 1;
  int32_t index_value = 0;
  int32_t if_depth_at_start = 0;
  int32_t is_while = 0;
  int32_t macro_depth_at_start = 0;  // the macro call whose body holds the repetition
  int32_t file_depth_at_start = 0;   // the file whose text holds it
  std::string index_name;            // empty when none
};

std::vector<repetition_record> repetitions;  // the innermost last

inline char text_char(int32_t index) { return index < source_size ? source_text[index] : '\0'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

void set_current_line(int32_t line) {
  if (!active_files.empty())
    active_files.back().line = line;
}

bool word_is(int32_t start, int32_t end, const char *word) {
  const int32_t length = static_cast<int32_t>(std::strlen(word));
  if (end - start != length)
    return false;
  for (int32_t i = 0; i < length; i++) {
    char c = source_text[start + i];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    if (c != word[i])
      return false;
  }
  return true;
}

// Skips to just after the .ENDR that closes the repetition whose body starts
// at the cursor; nested .REPT/.REPEAT/.WHILE ... .ENDR pairs are passed over.
// Quoted strings are passed over unread and nothing is expanded. The end of
// the file first reports message (one %s: shown) at directive_line.
int skip_to_endr(const char *message, const char *shown, int32_t directive_line) {
  int depth = 1;
  int file_depth = 0;  // pieces of included files inside the skipped text
  bool token_start = true;
  int32_t i = source_cursor;
  while (i < source_size) {
    char c = source_text[i];
    if (c == '\n') {
      i++;
      if (file_depth == 0) {
        source_cursor = i;
        count_line_break();
      }
      token_start = true;
      continue;
    }
    if (is_blank(c) || c == ',') {
      i++;
      token_start = true;
      continue;
    }
    if (c == '"') {
      i++;
      while (i < source_size && source_text[i] != '"' && source_text[i] != '\n')
        i += source_text[i] == '\\' && (text_char(i + 1) == '"' || text_char(i + 1) == '\\') ? 2 : 1;
      if (text_char(i) == '"')
        i++;
      token_start = false;
      continue;
    }
    if (c != '.' || !token_start) {
      i++;
      token_start = false;
      continue;
    }
    const int32_t start = i;
    while (i < source_size && !is_blank(source_text[i]) && source_text[i] != '\n' && source_text[i] != ',')
      i++;
    token_start = false;
    if (i - start == 2 && source_text[start + 1] == 'E') {
      if (file_depth == 0)
        break;
      file_depth--;
      // The line break before the piece's start marker was counted for
      // this file; the marker stands for no line of its own.
      if (file_depth == 0 && line_numbering_enabled)
        set_current_line(current_line() - 1);
    } else if (word_is(start, i, ".CHANGEFILE")) {
      file_depth++;
    } else if (file_depth > 0) {
      continue;
    } else if (word_is(start, i, ".REPT") || word_is(start, i, ".REPEAT") || word_is(start, i, ".WHILE")) {
      depth++;
    } else if (word_is(start, i, ".ENDR")) {
      if (--depth == 0) {
        source_cursor = i;
        return SUCCEEDED;
      }
    }
  }
  source_cursor = i;
  set_current_line(directive_line);
  report_error(error_type::DIRECTIVE_ERROR, message, shown);
  return FAILED;
}

int read_condition(int32_t *value, const char *message, const char *shown) {
  int result;
  {
    mode_switch condition(&condition_mode, 1);
    result = input_number();
  }
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::INPUT_ERROR, message, shown);
    return FAILED;
  }
  *value = number_value;
  return SUCCEEDED;
}

int read_option_integer(int32_t *value, const char *message) {
  int result = input_number();
  if (result == FAILED)
    return FAILED;
  if (result != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, "%s", message);
    return FAILED;
  }
  *value = number_value;
  return SUCCEEDED;
}

// The rest of the line up to and including its line break.
void skip_rest_of_line() {
  while (source_cursor < source_size && source_text[source_cursor] != '\n')
    source_cursor++;
  if (source_cursor < source_size) {
    source_cursor++;
    count_line_break();
  }
}

void delete_index(const repetition_record &record) {
  if (!record.index_name.empty())
    delete_definition(record.index_name.c_str());
}

// A repetition belongs to the macro call (or the top level) where it began:
// its restart position lies in that text, so an .ENDR, .CONTINUE or .BREAK
// in another call's body does not see it.
bool repetition_open_here() { return !repetitions.empty() && repetitions.back().macro_depth_at_start == macro_depth; }

}  // namespace

void shift_repetition_positions(int32_t position, int32_t delta) {
  for (repetition_record &record : repetitions)
    if (record.restart_position >= position)
      record.restart_position += delta;
}

int check_repetitions_closed_in_call(int32_t depth) {
  if (repetitions.empty() || repetitions.back().macro_depth_at_start != depth)
    return SUCCEEDED;
  set_current_line(repetitions.back().restart_line);
  report_error(error_type::DIRECTIVE_ERROR, ".REPEAT/.REPT must end to .ENDR.\n");
  return FAILED;
}

int check_repetitions_closed_in_file(int32_t depth) {
  if (repetitions.empty() || repetitions.back().file_depth_at_start != depth)
    return SUCCEEDED;
  set_current_line(repetitions.back().restart_line);
  report_error(error_type::DIRECTIVE_ERROR, ".REPEAT/.REPT must end to .ENDR.\n");
  return FAILED;
}

bool repetition_running() { return !repetitions.empty(); }

void free_repetitions() {
  repetitions.clear();
  repetitions.shrink_to_fit();
}

int directive_rept(int mode) {
  char shown[MAX_NAME_LENGTH + 1];
  copy_text_bounded(shown, sizeof(shown), token_buffer + 1);
  repetition_record record;
  record.restart_position = source_cursor;
  record.restart_line = current_line();
  record.if_depth_at_start = if_depth;
  record.macro_depth_at_start = macro_depth;
  record.file_depth_at_start = open_file_depth;

  if (mode == REPEAT_MODE_CONDITION) {
    record.is_while = 1;
    if (read_condition(&record.remaining, ".%s needs a condition.\n", shown) == FAILED)
      return FAILED;
  } else {
    int result = input_number();
    if (result == FAILED)
      return FAILED;
    if (result != SUCCEEDED) {
      report_error(error_type::INPUT_ERROR, ".%s needs a count.\n", shown);
      return FAILED;
    }
    if (number_value < 0) {
      report_error(error_type::DIRECTIVE_ERROR, ".%s count value must be positive or zero.\n", shown);
      return FAILED;
    }
    record.remaining = number_value;
    bool has_index = false;
    for (;;) {
      if (compare_next_symbol("INDEX") && !at_end_of_line()) {
        skip_next_token();
        int word = read_label_word();
        if (word == FAILED)
          return FAILED;
        if (word == NUMBER_END_OF_LINE || label_text[0] == '\0') {
          if (source_cursor > 0 && source_text[source_cursor - 1] == '\n')
            source_cursor--;
          break;
        }
        record.index_name = label_text;
        has_index = true;
      } else if (compare_next_symbol("START") && !at_end_of_line()) {
        skip_next_token();
        if (read_option_integer(&record.index_value, "START must be solvable at this point in time.\n") == FAILED)
          return FAILED;
      } else if (compare_next_symbol("STEP") && !at_end_of_line()) {
        skip_next_token();
        if (read_option_integer(&record.step, "STEP must be solvable at this point in time.\n") == FAILED)
          return FAILED;
      } else {
        break;
      }
    }
    while (is_blank(text_char(source_cursor)))
      source_cursor++;
    if (source_cursor < source_size && source_text[source_cursor] != '\n') {
      report_error(error_type::DIRECTIVE_ERROR,
                   ".%s got an unexpected token. Expected INDEX, START, STEP or the end of the line.\n", shown);
      return FAILED;
    }
    skip_rest_of_line();
    if (has_index &&
        redefine_definition(record.index_name.c_str(), nullptr, DEFINITION_KIND_VALUE, 0, record.index_value) == FAILED)
      return FAILED;
  }

  if (record.remaining != 0) {
    repetitions.push_back(std::move(record));
    stream_command_bare(stream_op::REPETITION_START);
    return SUCCEEDED;
  }
  return skip_to_endr(".%s must end to .ENDR.\n", shown, record.restart_line);
}

int directive_endr(int mode) {
  if (!repetition_open_here()) {
    report_error(error_type::DIRECTIVE_ERROR, "There is no open .REPT/.REPEAT.\n");
    return FAILED;
  }
  repetition_record &record = repetitions.back();
  if (record.is_while) {
    source_cursor = record.restart_position;
    set_current_line(record.restart_line);
    if_depth = record.if_depth_at_start;
    if (read_condition(&record.remaining, ".%s needs a condition.\n", "WHILE") == FAILED)
      return FAILED;
    if (record.remaining != 0)
      return SUCCEEDED;
    const int32_t line = record.restart_line;
    repetitions.pop_back();
    stream_command_bare(stream_op::REPETITION_END);
    return skip_to_endr(".%s must end to .ENDR.\n", "WHILE", line);
  }
  record.remaining--;
  record.index_value += record.step;
  if (record.remaining <= 0) {
    delete_index(record);
    const int32_t line = current_line();
    const int32_t depth_at_start = record.if_depth_at_start;
    repetitions.pop_back();
    stream_command_bare(stream_op::REPETITION_END);
    // .CONTINUE in the last round goes on after the .ENDR, not after itself,
    // and leaves the branches it was inside, as in every other round.
    if (mode == ENDR_MODE_CONTINUE) {
      if (skip_to_endr("%s", ".REPEAT/.REPT must end to .ENDR.\n", line) == FAILED)
        return FAILED;
      if_depth = depth_at_start;
    }
    return SUCCEEDED;
  }
  if (!record.index_name.empty() &&
      redefine_definition(record.index_name.c_str(), nullptr, DEFINITION_KIND_VALUE, 0, record.index_value) == FAILED)
    return FAILED;
  source_cursor = record.restart_position;
  set_current_line(record.restart_line);
  if_depth = record.if_depth_at_start;
  skip_rest_of_line();
  return SUCCEEDED;
}

int directive_break(int) {
  if (!repetition_open_here()) {
    report_error(error_type::DIRECTIVE_ERROR, "There is no open .REPT/.REPEAT.\n");
    return FAILED;
  }
  repetition_record record = std::move(repetitions.back());
  repetitions.pop_back();
  stream_command_bare(stream_op::REPETITION_END);
  delete_index(record);
  if (skip_to_endr("%s", ".REPEAT/.REPT must end to .ENDR.\n", current_line()) == FAILED)
    return FAILED;
  if_depth = record.if_depth_at_start;
  return SUCCEEDED;
}
