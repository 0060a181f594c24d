// Directives that talk to the later phases or the random generator without
// producing data: named blocks, debugger symbols and breakpoints, seeding.
#include <cstring>
#include <ctime>

#include "backend.h"
#include "directive_handlers.h"
#include "driver.h"
#include "expressions.h"
#include "directives.h"
#include "lexer.h"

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
  stream_command('g', block->id);
  return SUCCEEDED;
}

int directive_endb(int) {
  if (open_block_count == 0) {
    report_error(error_type::DIRECTIVE_ERROR, "There is no open .BLOCK.\n");
    return FAILED;
  }
  open_block_count--;
  stream_put("G ");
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
  stream_command_text('Y', label_text);
  return SUCCEEDED;
}

int directive_breakpoint(int) {
  stream_put("Z ");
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
