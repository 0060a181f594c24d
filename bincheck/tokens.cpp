// The token reader: tokens are runs of anything but blank, tab, line feed,
// vertical tab, form feed and carriage return.
#include <cstdlib>
#include <cstring>

#include "bincheck.h"

char *token_buffer = nullptr;  // the last token read; allocated at start, owned here
size_t token_length = 0;       // its length; set by get_next_token

namespace {

std::string_view reader_text;  // the tests text; set by token_reader_start
size_t reader_at = 0;          // the read position in it

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct token_buffer_owner {
  ~token_buffer_owner() { std::free(token_buffer); }
} token_buffer_release;

}  // namespace

int token_buffers_allocate() {
  token_buffer = static_cast<char *>(std::malloc(MAX_TOKEN_LENGTH + 1));
  if (token_buffer == nullptr)
    return FAILED;
  token_buffer[0] = '\0';
  return SUCCEEDED;
}

void token_reader_start(std::string_view text) {
  reader_text = text;
  reader_at = 0;
}

int get_next_token() {
  size_t size = reader_text.size();
  while (reader_at < size && is_space(reader_text[reader_at]))
    reader_at++;
  if (reader_at == size) {
    token_length = 0;
    token_buffer[0] = '\0';
    return TOKEN_END;
  }
  size_t start = reader_at;
  while (reader_at < size && !is_space(reader_text[reader_at]))
    reader_at++;
  size_t length = reader_at - start;
  if (length > static_cast<size_t>(MAX_TOKEN_LENGTH)) {
    token_length = 0;
    token_buffer[0] = '\0';
    err_text("Token too long (max ");
    err_number(MAX_TOKEN_LENGTH);
    err_text(" chars).\n");
    err_flush();
    return TOKEN_TOO_LONG;
  }
  std::memcpy(token_buffer, reader_text.data() + start, length);
  token_buffer[length] = '\0';
  token_length = length;
  return TOKEN_FOUND;
}
