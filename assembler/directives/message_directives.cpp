// Directives that talk to the user, the later phases or the random
// generator without producing data: printing, stopping the run, the output
// name, named blocks, debugger symbols and breakpoints, seeding.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "backend.h"
#include "directive_handlers.h"
#include "driver.h"
#include "expressions.h"
#include "directives.h"
#include "lexer.h"
#include "source.h"

block_record *blocks_newest = nullptr;  // every block, newest first; .BLOCK prepends
int32_t open_block_count = 0;           // .BLOCK counts up, .ENDB down

namespace {
int32_t next_block_id = 0;
}  // namespace

block_record *find_block_by_id(int32_t id) {
  for (block_record *b = blocks_newest; b != nullptr; b = b->next)
    if (b->id == id)
      return b;
  return nullptr;
}

void free_blocks() {
  while (blocks_newest != nullptr) {
    block_record *next = blocks_newest->next;
    delete blocks_newest;
    blocks_newest = next;
  }
  open_block_count = 0;
  next_block_id = 0;
}

// Phase 3 pairs "g" with "G" and reports the size of what lies between.
int directive_block(int) {
  if (get_next_token() != TOKEN_STRING) {
    report_error(error_type::DIRECTIVE_ERROR, ".BLOCK requires a name string.\n");
    return FAILED;
  }
  if (token_length > MAX_NAME_LENGTH) {
    report_error(error_type::DIRECTIVE_ERROR,
                 ".BLOCK name \"%s\" is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH in "
                 "shared.h and recompile ZEB.\n",
                 token_buffer, MAX_NAME_LENGTH);
    return FAILED;
  }
  block_record *block = new block_record;
  block->name.assign(token_buffer, static_cast<size_t>(token_length));
  block->id = next_block_id++;
  block->next = blocks_newest;
  blocks_newest = block;
  open_block_count++;
  stream_command(stream_op::BLOCK, block->id);
  return SUCCEEDED;
}

int directive_endb(int) {
  if (open_block_count == 0) {
    report_error(error_type::DIRECTIVE_ERROR, "There is no open .BLOCK.\n");
    return FAILED;
  }
  open_block_count--;
  stream_command_bare(stream_op::BLOCK_END);
  return SUCCEEDED;
}

int directive_symbol(int) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_LABEL) {
    report_error(error_type::DIRECTIVE_ERROR, ".SYM requires a symbol name.\n");
    return FAILED;
  }
  stream_command_text(stream_op::SYMBOL, label_text);
  return SUCCEEDED;
}

int directive_breakpoint(int) {
  stream_command_bare(stream_op::BREAKPOINT);
  return SUCCEEDED;
}

int directive_seed(int) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".SEED needs a seed value for the randon number generator.\n");
    return FAILED;
  }
  random_seed(static_cast<uint32_t>(number_value));
  return SUCCEEDED;
}

int directive_seedrandom(int) {
  random_seed(static_cast<uint32_t>(time(nullptr)));
  return SUCCEEDED;
}

namespace {

// How the next number is printed: HEX, DEC or neither (decimal).
enum class number_format { none, hexadecimal, decimal };

number_format read_number_format() {
  if (keyword_on_this_line("HEX")) {
    skip_next_token();
    return number_format::hexadecimal;
  }
  if (keyword_on_this_line("DEC")) {
    skip_next_token();
    return number_format::decimal;
  }
  return number_format::none;
}

// The printed items go through the console printer, which pages with -p.
void print_number(number_format format, int32_t value) {
  if (options.quiet)
    return;
  if (format == number_format::hexadecimal)
    console_print(1, "%x", static_cast<unsigned>(value));
  else
    console_print(1, "%d", value);
}

void print_text(const char *text) {
  if (!options.quiet)
    console_print(1, "%s", text);
}

// The source files read so far, the main one first.
// The status .FAIL ends the run with: the code as given, except that a code
// whose low 8 bits are 0 (256, 512, ...) becomes 1, since the process status
// keeps only those bits and a failed run must never look like success.
int fail_exit_status(int32_t code) {
  if (code != 0 && (code & 0xFF) == 0)
    return 1;
  return code;
}

}  // namespace

int directive_print(int) {
  for (;;) {
    const number_format format = read_number_format();
    switch (input_number()) {
      case FAILED:
        return FAILED;
      case NUMBER_END_OF_LINE:
        count_line_break();
        return SUCCEEDED;
      case SUCCEEDED:
        print_number(format, number_value);
        break;
      case NUMBER_STRING:
      case NUMBER_LABEL:
        if (format != number_format::none) {
          report_error(error_type::INPUT_ERROR, ".PRINT was expecting a value, got a string/label instead.\n");
          return FAILED;
        }
        print_text(label_text);
        break;
      default:
        report_error(error_type::DIRECTIVE_ERROR,
                     ".PRINT needs a string/label or (an optional) HEX/DEC plus a value.\n");
        return FAILED;
    }
  }
}

int directive_printt(int) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL) {
    report_error(error_type::DIRECTIVE_ERROR, ".PRINTT needs a string/label.\n");
    return FAILED;
  }
  print_text(label_text);
  return SUCCEEDED;
}

int directive_printv(int) {
  const number_format format = read_number_format();
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    if (read == NUMBER_LABEL)
      report_error(error_type::DIRECTIVE_ERROR, "\"%s\" is not known.\n", label_text);
    report_error(error_type::DIRECTIVE_ERROR, ".PRINTV can only print currently known values.\n");
    return FAILED;
  }
  print_number(format, number_value);
  return SUCCEEDED;
}

// Ends the program (the exit clean-up runs); returns only when an operand
// is of a kind .FAIL does not take.
int directive_fail(int) {
  // Longer messages are cut before the operand that would reach this.
  constexpr size_t MESSAGE_LIMIT = 1024;
  std::string message;
  int32_t status = 1;
  for (bool more = true; more;) {
    switch (input_number()) {
      case FAILED:
        return FAILED;
      case NUMBER_END_OF_LINE:
        more = false;
        break;
      case SUCCEEDED:
        status = number_value;
        break;
      case NUMBER_STRING:
        if (message.size() + static_cast<size_t>(string_size) < MESSAGE_LIMIT)
          message.append(label_text, static_cast<size_t>(string_size));
        break;
      case NUMBER_LABEL: {
        const size_t length = strlen(label_text);
        if (message.size() + length < MESSAGE_LIMIT)
          message.append(label_text, length);
        break;
      }
      default:
        report_error(error_type::DIRECTIVE_ERROR,
                     ".FAIL takes optional strings and error code, but we got something else here...\n");
        return FAILED;
    }
  }
  if (!message.empty())
    report_error(error_type::FAIL, "\"%s\"\n", message.c_str());
  else
    report_error(error_type::NONE, "HALT: .FAIL found.\n");
  exit(fail_exit_status(status));
}

int directive_outname(int) {
  int read;
  {
    mode_switch calculations(&input_number_expects_calculations, 0);
    read = input_number();
  }
  if (read == FAILED)
    return FAILED;
  const size_t length = read == NUMBER_STRING ? static_cast<size_t>(string_size) : strlen(label_text);
  // An empty name names no file, and one with a NUL byte in it not the file it spells.
  if ((read != NUMBER_STRING && read != NUMBER_LABEL) || length == 0 || memchr(label_text, 0, length) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, ".OUTNAME needs a file name string.\n");
    return FAILED;
  }
  std::string name(label_text, length);
  // Phase 4 would write over a source file.
  if (names_a_source_file(name)) {
    console_print(0, "MAIN: Input and output files share the same name!\n");
    return FAILED;
  }
  options.output_file_name = name;
  return SUCCEEDED;
}
