// .ASSERT: a condition checked now (warning, error) or handed to the linker
// as an assertion record (ldwarning, lderror).
#include <cstring>
#include <string>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "source.h"

namespace {

// An action word is at most this long; a longer word names no action.
constexpr int32_t ACTION_WORD_LIMIT = 31;

void skip_blanks() {
  while (source_cursor < source_size && (source_text[source_cursor] == ' ' || source_text[source_cursor] == '\t'))
    source_cursor++;
}

bool comma_follows() {
  skip_blanks();
  if (source_cursor < source_size && source_text[source_cursor] == ',') {
    source_cursor++;
    return true;
  }
  return false;
}

int refuse(const char *message) {
  report_error(error_type::INPUT_ERROR, "%s", message);
  return FAILED;
}

// ", action": the action word after the comma.
int read_action(int32_t *action) {
  skip_blanks();
  const int32_t start = source_cursor;
  while (source_cursor < source_size) {
    const char c = source_text[source_cursor];
    if (c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '\0')
      break;
    source_cursor++;
  }
  const int32_t length = source_cursor - start;
  if (length == 0)
    return refuse(".ASSERT needs an action after ','.\n");
  static const struct {
    const char *word;
    int32_t action;
  } actions[] = {{"warning", ASSERT_ACTION_WARNING},
                 {"error", ASSERT_ACTION_ERROR},
                 {"ldwarning", ASSERT_ACTION_LDWARNING},
                 {"lderror", ASSERT_ACTION_LDERROR}};
  if (length <= ACTION_WORD_LIMIT) {
    char word[ACTION_WORD_LIMIT + 1];
    std::memcpy(word, source_text + start, static_cast<size_t>(length));
    word[length] = '\0';
    for (const auto &row : actions) {
      if (compare_ignoring_case(word, row.word) == 0) {
        *action = row.action;
        return SUCCEEDED;
      }
    }
  }
  return refuse(".ASSERT action must be one of warning, error, ldwarning or lderror.\n");
}

// The condition as phase 1 read it, kept while the action and the message
// are read (they overwrite the lexer's results).
struct condition_read {
  int result = FAILED;
  int32_t value = 0;
  double number = 0;  // the value in full, fraction and all
  int32_t stack_id = -1;
  std::string label;
};

// The stack the linker checks, in last_stack_id; FAILED after a message.
int make_linker_condition(const condition_read &condition, int32_t condition_start) {
  switch (condition.result) {
    case NUMBER_STACK:
      last_stack_id = condition.stack_id;
      return SUCCEEDED;
    case NUMBER_LABEL:
      return stack_create_label_stack(condition.label.c_str());
    case SUCCEEDED:
    case NUMBER_FLOAT: {
      // Known in a condition, where phase 1 may use the addresses of labels
      // it has passed; the linker gets the calculation read as for data.
      int32_t cursor = condition_start;
      int32_t value = 0;
      int result;
      {
        mode_switch data(&condition_mode, 0);
        result = STACK_CALCULATE(source_text + condition_start, &value, &cursor, 0);
      }
      switch (result) {
        case FAILED:
          return FAILED;
        case NUMBER_STACK:
          return SUCCEEDED;
        case CALC_RESULT_LABEL:
          return stack_create_label_stack(label_text);
        case SUCCEEDED:
        case NUMBER_FLOAT:
          return stack_create_value_stack(number_double);
        default:  // a plain number: nothing to calculate again
          return stack_create_value_stack(condition.number);
      }
    }
    default:
      return refuse(".ASSERT needs a condition.\n");
  }
}

}  // namespace

int directive_assert(int) {
  // input_number skips these itself; the condition's text starts after them.
  while (source_cursor < source_size &&
         (source_text[source_cursor] == ' ' || source_text[source_cursor] == '\t' || source_text[source_cursor] == ','))
    source_cursor++;
  const int32_t condition_start = source_cursor;
  condition_read condition;
  {
    mode_switch reading(&condition_mode, 1);
    condition.result = input_number();
  }
  if (condition.result == FAILED)
    return FAILED;
  condition.value = number_value;
  condition.number = number_double;
  if (condition.result == NUMBER_STACK)
    condition.stack_id = last_stack_id;
  else if (condition.result == NUMBER_LABEL)
    condition.label = label_text;

  int32_t action = ASSERT_ACTION_ERROR;
  std::string message;
  // A condition that ended the line leaves nothing more to read on it.
  if (condition.result == NUMBER_END_OF_LINE) {
    count_line_break();
  } else {
    if (comma_follows() && read_action(&action) == FAILED)
      return FAILED;
    if (comma_follows()) {
      const int read = input_number();
      if (read == FAILED)
        return FAILED;
      if (read != NUMBER_STRING)
        return refuse(".ASSERT message must be a string.\n");
      message.assign(label_text, static_cast<size_t>(string_size));
    }
  }

  if (action == ASSERT_ACTION_WARNING || action == ASSERT_ACTION_ERROR) {
    if (condition.result != SUCCEEDED)
      return refuse(".ASSERT needs immediate data.\n");
    if (condition.value != 0)
      return SUCCEEDED;
    const error_type type = action == ASSERT_ACTION_WARNING ? error_type::WARNING : error_type::INPUT_ERROR;
    if (message.empty())
      report_error(type, ".ASSERT failed.\n");
    else
      report_error(type, ".ASSERT failed: %s\n", message.c_str());
    return action == ASSERT_ACTION_WARNING ? SUCCEEDED : FAILED;
  }

  if (make_linker_condition(condition, condition_start) == FAILED)
    return FAILED;
  stack *s = stack_get(last_stack_id, 1);
  if (s == nullptr)
    return FAILED;
  s->position = 1;
  s->is_assert = 1;
  s->bank = current_bank;
  s->slot = current_slot;
  s->base = current_base;
  s->address = 0;
  stream_command(stream_op::ASSERT, s->id);
  assertion_record record;
  record.condition = s;
  record.action = action;
  record.message = message;
  assertion_list.push_back(std::move(record));
  return SUCCEEDED;
}
