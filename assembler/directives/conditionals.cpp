// Conditional assembly: the .IF family, the .IF stack and the skipping of
// the branches that are not assembled. Conditions are decided at once in
// phase 1; a skipped branch leaves nothing in the data stream but the line
// marks of its lines.
#include <cstdio>
#include <cstring>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

int32_t if_depth = 0;  // .IF levels open

namespace {

constexpr int32_t MAX_IF_DEPTH = 255;
// Per level 1 .. 255: 1 once a branch of that level has been assembled (or
// when the whole level is being skipped), so that its later branches are not.
int32_t branch_taken[MAX_IF_DEPTH + 1];

enum conditional_kind {
  NOT_CONDITIONAL,
  COND_IF,
  COND_IFDEF,
  COND_IFNDEF,
  COND_IFDEFM,
  COND_IFNDEFM,
  COND_IFEQ,
  COND_IFNEQ,
  COND_IFGR,
  COND_IFGREQ,
  COND_IFLE,
  COND_IFLEEQ,
  COND_IFEXISTS,
  COND_ELSE,
  COND_ELIF,
  COND_ENDIF,
};

struct conditional_name {
  const char *name;
  conditional_kind kind;
};

const conditional_name conditional_names[] = {
    {"IF", COND_IF},           {"IFDEF", COND_IFDEF}, {"IFNDEF", COND_IFNDEF}, {"IFDEFM", COND_IFDEFM},
    {"IFNDEFM", COND_IFNDEFM}, {"IFEQ", COND_IFEQ},   {"IFNEQ", COND_IFNEQ},   {"IFGR", COND_IFGR},
    {"IFGREQ", COND_IFGREQ},   {"IFLE", COND_IFLE},   {"IFLEEQ", COND_IFLEEQ}, {"IFEXISTS", COND_IFEXISTS},
    {"ELSE", COND_ELSE},       {"ELIF", COND_ELIF},   {"ENDIF", COND_ENDIF},
};
constexpr int32_t LONGEST_CONDITIONAL_NAME = 8;  // IFEXISTS

// The kind of a directive name (the text after the dot), ignoring case.
conditional_kind classify(const char *text, int32_t length) {
  if (length < 2 || length > LONGEST_CONDITIONAL_NAME)
    return NOT_CONDITIONAL;
  char upper[LONGEST_CONDITIONAL_NAME + 1];
  for (int32_t i = 0; i < length; i++) {
    const char c = text[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  upper[length] = '\0';
  if (upper[0] != 'I' && upper[0] != 'E')
    return NOT_CONDITIONAL;
  // The second letter tells most names apart before a whole comparison.
  for (const conditional_name &entry : conditional_names)
    if (entry.name[1] == upper[1] && std::strcmp(entry.name, upper) == 0)
      return entry.kind;
  return NOT_CONDITIONAL;
}

bool is_opener(conditional_kind kind) { return kind >= COND_IF && kind <= COND_IFEXISTS; }

// The end marker of a file, exactly as the source loader writes it.
bool is_end_marker(int32_t start, int32_t length) {
  return length == 2 && source_text[start] == '.' && source_text[start + 1] == 'E';
}

int push_level(int32_t taken) {
  if (if_depth >= MAX_IF_DEPTH) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of .IF stack!\n");
    return FAILED;
  }
  if_depth++;
  branch_taken[if_depth] = taken;
  return SUCCEEDED;
}

int pop_level() {
  if (if_depth <= 0) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of .IF stack!\n");
    return FAILED;
  }
  branch_taken[if_depth] = 0;
  if_depth--;
  return SUCCEEDED;
}

void set_current_line(int32_t line) {
  if (!active_files.empty())
    active_files.back().line = line;
}

// While a skip reads, no macro argument is expanded and nothing substituted.
struct skip_guard {
  int32_t substitution = token_substitution_enabled;
  int32_t depth = macro_depth;
  skip_guard() {
    token_substitution_enabled = 0;
    macro_depth = 0;
  }
  ~skip_guard() {
    token_substitution_enabled = substitution;
    macro_depth = depth;
  }
};

// A skipped branch may hold the piece of a file that an earlier round of a
// repetition or an earlier macro call included there: the piece is passed
// over whole, its lines not counted for the file being skipped, and its
// directives do not count for the branch.
struct included_piece_skip {
  int32_t depth = 0;  // pieces open at the skip position
  int32_t saved_numbering = 0;
  ~included_piece_skip() {
    if (depth > 0)
      line_numbering_enabled = saved_numbering;
  }
  // True when the token belongs to an included piece (or opens or closes one).
  bool pass(int32_t start, int32_t length) {
    if (is_end_marker(start, length)) {
      if (depth == 0)
        return false;
      if (--depth == 0) {
        line_numbering_enabled = saved_numbering;
        // The line break in front of the piece's start marker was counted.
        if (line_numbering_enabled)
          set_current_line(current_line() - 1);
      }
      return true;
    }
    if (length == 11 && std::memcmp(source_text + start, ".CHANGEFILE", 11) == 0) {
      if (depth++ == 0) {
        saved_numbering = line_numbering_enabled;
        line_numbering_enabled = 0;
      }
      return true;
    }
    return depth > 0;
  }
};

// The rest of a branch after .ELSE met while assembling: up to and past the
// matching .ENDIF, which closes the level. Inner .ELSE and .ELIF do nothing.
int skip_else_branch() {
  const int32_t line = current_line();
  int32_t count = 1;
  {
    skip_guard guard;
    included_piece_skip pieces;
    for (;;) {
      int32_t start = 0, length = 0;
      if (next_skipped_dot_token(&start, &length) != SUCCEEDED)
        break;
      if (pieces.pass(start, length))
        continue;
      if (is_end_marker(start, length)) {
        source_cursor = start;
        break;
      }
      const conditional_kind kind = classify(source_text + start + 1, length - 1);
      if (is_opener(kind)) {
        count++;
      } else if (kind == COND_ENDIF && --count == 0) {
        return pop_level();
      }
    }
  }
  set_current_line(line);
  report_error(error_type::DIRECTIVE_ERROR, ".ELSE must end to .ENDIF.\n");
  return FAILED;
}

// A condition of .IF or .ELIF: an integer known now.
int read_condition(const char *message, int32_t *value) {
  int read;
  {
    mode_switch condition(&condition_mode, 1);
    read = input_number();
  }
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    report_error(error_type::INPUT_ERROR, "%s", message);
    return FAILED;
  }
  *value = number_value;
  return SUCCEEDED;
}

// The level that an opener pushed goes on with its branch or skips it.
int open_level(bool condition, const char *written) {
  if (push_level(condition ? 1 : 0) == FAILED)
    return FAILED;
  return condition ? SUCCEEDED : skip_to_next_branch(written);
}

// .IFDEFM \n / .IFNDEFM \n: the number after the backslash, up to 7 digits.
int read_argument_number(const char *written, int32_t *number) {
  int32_t at = source_cursor;
  while (at < source_size && (source_text[at] == ' ' || source_text[at] == '\t'))
    at++;
  int32_t digits = 0, value = 0;
  if (at < source_size && source_text[at] == '\\') {
    at++;
    while (at < source_size && source_text[at] >= '0' && source_text[at] <= '9' && digits < 8) {
      value = value * 10 + (source_text[at] - '0');
      digits++;
      at++;
    }
  }
  if (digits == 0 || digits > 7) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs an argument.\n", written);
    return FAILED;
  }
  source_cursor = at;
  *number = value;
  return SUCCEEDED;
}

int macro_argument_condition(conditional_kind kind, const char *written) {
  macro_argument_view view;
  if (get_macro_argument(0, &view) == FAILED) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s can be only used inside a macro.\n", written);
    return FAILED;
  }
  if (push_level(0) == FAILED)
    return FAILED;
  int32_t number = 0;
  if (read_argument_number(written, &number) == FAILED)
    return FAILED;
  const bool has_it = view.argument_count >= number;
  if (has_it == (kind == COND_IFDEFM)) {
    branch_taken[if_depth] = 1;
    return SUCCEEDED;
  }
  return skip_to_next_branch(written);
}

// One operand of a comparison: an integer, or the text of a string or label.
struct compared {
  int kind = SUCCEEDED;  // SUCCEEDED, NUMBER_STRING or NUMBER_LABEL
  int32_t value = 0;
  int32_t length = 0;
};

// The first operand's text is kept here while the second is read.
char first_text[MAX_NAME_LENGTH + 1];

int read_compared(const char *written, compared *operand) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read == SUCCEEDED) {
    operand->value = number_value;
  } else if (read == NUMBER_STRING) {
    operand->length = string_size;
  } else if (read == NUMBER_LABEL) {
    operand->length = static_cast<int32_t>(std::strlen(label_text));
  } else {
    report_error(error_type::INPUT_ERROR, ".%s needs immediate data.\n", written);
    return FAILED;
  }
  operand->kind = read;
  return SUCCEEDED;
}

// Below 0, 0 or above 0 as a is less than, equal to or greater than b.
// Texts compare whole, byte by byte as unsigned values; a prefix is smaller.
int compare_operands(const compared &a, const compared &b) {
  if (a.kind == SUCCEEDED)
    return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
  const int32_t shorter = a.length < b.length ? a.length : b.length;
  const int bytes = std::memcmp(first_text, label_text, static_cast<size_t>(shorter));
  if (bytes != 0)
    return bytes;
  return a.length < b.length ? -1 : a.length > b.length ? 1 : 0;
}

int comparison_condition(conditional_kind kind, const char *written) {
  compared a, b;
  if (read_compared(written, &a) == FAILED)
    return FAILED;
  if (a.kind != SUCCEEDED)
    std::memcpy(first_text, label_text, static_cast<size_t>(a.length));
  if (read_compared(written, &b) == FAILED)
    return FAILED;
  if (a.kind != b.kind) {
    report_error(error_type::INPUT_ERROR, "The types of the compared things must be the same.\n");
    return FAILED;
  }
  const int order = compare_operands(a, b);
  bool condition = false;
  switch (kind) {
    case COND_IFLE:
      condition = order < 0;
      break;
    case COND_IFGR:
      condition = order > 0;
      break;
    case COND_IFEQ:
      condition = order == 0;
      break;
    case COND_IFNEQ:
      condition = order != 0;
      break;
    case COND_IFGREQ:
      condition = order >= 0;
      break;
    default:
      condition = order <= 0;
      break;  // .IFLEEQ
  }
  return open_level(condition, written);
}

int exists_condition(const char *written) {
  int read;
  {
    mode_switch calculations(&input_number_expects_calculations, 0);
    read = input_number();
  }
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL) {
    report_error(error_type::DIRECTIVE_ERROR, ".IFEXISTS needs a file name string.\n");
    return FAILED;
  }
  FILE *file = std::fopen(label_text, "rb");
  if (file != nullptr)
    std::fclose(file);
  return open_level(file != nullptr, written);
}

}  // namespace

int skip_to_next_branch(const char *name) {
  const int32_t line = current_line();
  int32_t count = 1;
  int result = SUCCEEDED;
  bool unterminated = false;
  {
    skip_guard guard;
    included_piece_skip pieces;
    while (count > 0) {
      int32_t start = 0, length = 0;
      if (next_skipped_dot_token(&start, &length) != SUCCEEDED) {
        unterminated = true;
        break;
      }
      if (pieces.pass(start, length))
        continue;
      if (is_end_marker(start, length)) {
        source_cursor = start;
        unterminated = true;
        break;
      }
      const conditional_kind kind = classify(source_text + start + 1, length - 1);
      if (kind == COND_ENDIF) {
        // Every .ENDIF met here closes a level: the skipped openers pushed theirs.
        count--;
        pop_level();
      } else if (kind == COND_ELSE && count == 1) {
        if (branch_taken[if_depth]) {
          // An earlier branch was taken: .ELSE skips on to the .ENDIF.
          source_cursor = start;
        } else {
          branch_taken[if_depth] = 1;
        }
        break;
      } else if (kind == COND_ELIF && count == 1 && branch_taken[if_depth] == 0) {
        source_cursor = start;
        break;
      } else if (is_opener(kind)) {
        // The inner level is skipped as a whole, its .ELSE and .ELIF too.
        if (push_level(1) == FAILED) {
          result = FAILED;
          break;
        }
        count++;
      }
    }
  }
  if (unterminated) {
    set_current_line(line);
    report_error(error_type::DIRECTIVE_ERROR, ".%s must end to .ENDIF/.ELSE.\n", name);
    return FAILED;
  }
  return result;
}

int dispatch_conditional_directive() {
  // Every "."-token comes here first: most are refused by these checks.
  const char first = token_buffer[1];
  if (token_length < 3 || token_buffer[0] != '.' || (first != 'I' && first != 'i' && first != 'E' && first != 'e'))
    return NOT_A_CONDITIONAL;
  const conditional_kind kind = classify(token_buffer + 1, token_length - 1);
  if (kind == NOT_CONDITIONAL)
    return NOT_A_CONDITIONAL;
  // The name as written, for the messages: reading operands reuses token_buffer.
  char written[LONGEST_CONDITIONAL_NAME + 1];
  std::memcpy(written, token_buffer + 1, static_cast<size_t>(token_length - 1));
  written[token_length - 1] = '\0';

  switch (kind) {
    case COND_IF: {
      int32_t value = 0;
      if (read_condition(".IF needs immediate data.\n", &value) == FAILED)
        return FAILED;
      return open_level(value != 0, written);
    }
    case COND_IFDEF:
    case COND_IFNDEF: {
      if (get_next_plain_string() == FAILED)
        return FAILED;
      const bool defined = find_definition(label_text) != nullptr;
      return open_level(defined == (kind == COND_IFDEF), written);
    }
    case COND_IFDEFM:
    case COND_IFNDEFM:
      return macro_argument_condition(kind, written);
    case COND_IFEXISTS:
      return exists_condition(written);
    case COND_ELSE:
      if (if_depth == 0) {
        report_error(error_type::DIRECTIVE_ERROR, "There must be .IFxxx before .ELSE.\n");
        return FAILED;
      }
      return skip_else_branch();
    case COND_ELIF: {
      if (if_depth == 0) {
        report_error(error_type::DIRECTIVE_ERROR, "There must be .IFxxx before .ELIF.\n");
        return FAILED;
      }
      if (branch_taken[if_depth])
        return skip_to_next_branch(written);
      int32_t value = 0;
      if (read_condition(".ELIF needs immediate data.\n", &value) == FAILED)
        return FAILED;
      if (value == 0)
        return skip_to_next_branch(written);
      branch_taken[if_depth] = 1;
      return SUCCEEDED;
    }
    case COND_ENDIF:
      if (if_depth == 0) {
        report_error(error_type::DIRECTIVE_ERROR, ".ENDIF was given before any .IF directive.\n");
        return FAILED;
      }
      return pop_level();
    default:
      return comparison_condition(kind, written);
  }
}

// The table's rows of the conditional names: the dispatcher offers every
// token here first, so a row is reached only by a caller that walks the table.
int directive_conditional(int) {
  const int result = dispatch_conditional_directive();
  return result == NOT_A_CONDITIONAL ? NOT_A_DIRECTIVE : result;
}

void reset_conditionals() {
  if_depth = 0;
  std::memset(branch_taken, 0, sizeof(branch_taken));
}
