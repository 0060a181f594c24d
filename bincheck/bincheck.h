// bincheck: checks bytes and strings in a binary against a test description.
// Shares nothing with the assembler.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

inline constexpr int FAILED = 0;
inline constexpr int SUCCEEDED = 1;

// Tokens are at most this long; the token buffers have one byte more.
inline constexpr int MAX_TOKEN_LENGTH = 2047;

// A malloc'd block: a failed allocation is a message and an exit code, never an abort.
struct byte_block {
  char *data = nullptr;
  size_t size = 0;
  byte_block() = default;
  byte_block(const byte_block &) = delete;
  byte_block &operator=(const byte_block &) = delete;
  ~byte_block();
  void swap(byte_block &other);
  std::string_view view() const { return {data, size}; }
};

// ---- messages.cpp: everything goes to standard error, one flushed line at a time.
void err_text(std::string_view text);
void err_quoted(std::string_view text);  // "text"
void err_number(long long value);
void err_hex2(unsigned value);  // two lower-case hex digits
void err_flush();

// ---- files.cpp
enum file_role { ROLE_INPUT, ROLE_BINARY };
// Opens for binary reading; nullptr when the name cannot be opened or read.
std::FILE *open_readable(const char *name);
// Reads an opened file whole (plus a NUL after it) and closes it; prints the message on failure.
int read_open_file(std::FILE *file, const char *name, file_role role, byte_block *out);
// Opens and reads; "Error opening file" when it cannot be opened.
int read_named_file(const char *name, file_role role, byte_block *out);
// The tests text: the first name alone, or with sources every name joined by newlines.
int read_input(const char *const *names, int count, bool from_sources, byte_block *out);

// ---- comments.cpp: keeps only the text of "; @BC", "// @BC" and "/* @BC ... */"
// comments, joined by newlines, in place. Returns the new length.
size_t extract_comments(char *text, size_t length);

// ---- tokens.cpp
enum token_result { TOKEN_END = 0, TOKEN_FOUND = 1, TOKEN_TOO_LONG = 2 };
extern char *token_buffer;  // the last token read, NUL-terminated (MAX_TOKEN_LENGTH + 1 bytes)
extern size_t token_length;
int token_buffers_allocate();
void token_reader_start(std::string_view text);
int get_next_token();  // prints "Token too long" itself

// ---- values.cpp
int parse_byte(std::string_view token, unsigned char *value);
int parse_address(std::string_view token, long long *value);

// ---- test_bytes.cpp: the growable buffer of the bytes one test lists.
inline constexpr size_t TEST_BYTES_INITIAL = 2048;
inline constexpr size_t TEST_BYTES_GROWTH_LIMIT = 0x3fffffff;  // no doubling from beyond this
enum test_bytes_result { BYTES_ADDED = 1, BYTES_OVERFLOW = 2, BYTES_NO_MEMORY = 3 };
struct test_bytes {
  unsigned char *data = nullptr;
  size_t count = 0;
  size_t capacity = 0;
  test_bytes() = default;
  test_bytes(const test_bytes &) = delete;
  test_bytes &operator=(const test_bytes &) = delete;
  ~test_bytes();
};
int test_bytes_allocate(test_bytes *bytes);
int test_bytes_add(test_bytes *bytes, unsigned char value, size_t growth_limit = TEST_BYTES_GROWTH_LIMIT);

// ---- runner.cpp: runs every test of the tests text; returns the exit code.
int run_tests(std::string_view text, const char *first_input_name);
