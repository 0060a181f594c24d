// The test loop: binary loading, tag, address and string tests.
#include <cstdlib>
#include <cstring>

#include "bincheck.h"

namespace {

byte_block current_binary;    // the binary under test; replaced by every later binary name
bool binary_loaded = false;   // whether current_binary holds one yet
int run_result = 0;           // the exit code so far: 1 after any failure
const char *tests_name = "";  // the first input file, named by the START messages
char *test_id = nullptr;      // the id of the running test (MAX_TOKEN_LENGTH + 1 bytes)
size_t test_id_length = 0;    // its length
test_bytes listed;            // the bytes the running test lists

struct test_id_owner {
  ~test_id_owner() { std::free(test_id); }
} test_id_release;

std::string_view token() { return {token_buffer, token_length}; }
std::string_view id() { return {test_id, test_id_length}; }

// Reads a token; a token that is too long counts as missing and fails the run.
bool next_token() {
  int result = get_next_token();
  if (result == TOKEN_TOO_LONG)
    run_result = 1;
  return result == TOKEN_FOUND;
}

void test_line(std::string_view verdict) {
  err_text("Test \"");
  err_text(id());
  err_text(verdict);
}

void test_succeeded() {
  test_line("\" SUCCEEDED!\n");
  err_flush();
}

// Starts "Test "ID" FAILED - " and marks the run failed.
void test_failed() {
  test_line("\" FAILED - ");
  run_result = 1;
}

enum load_result { LOAD_FAILED, LOADED, NOT_A_FILE };

load_result load_binary(const char *name) {
  std::FILE *file = open_readable(name);
  if (file == nullptr) {
    if (!binary_loaded || std::strpbrk(name, "./\\") != nullptr) {
      err_text("Error opening file \"");
      err_text(name);
      err_text("\".\n");
      err_flush();
      return LOAD_FAILED;
    }
    return NOT_A_FILE;
  }
  byte_block image;
  if (read_open_file(file, name, ROLE_BINARY, &image) == FAILED)
    return LOAD_FAILED;
  current_binary.swap(image);
  binary_loaded = true;
  return LOADED;
}

enum bytes_result { BYTES_COMPLETE, BYTES_CUT_SHORT };

// Reads byte tokens up to END. Anything that stops the list early still
// leaves the bytes read so far for the test, and then ends the run.
bytes_result read_listed_bytes() {
  listed.count = 0;
  while (next_token()) {
    if (token() == "END")
      return BYTES_COMPLETE;
    unsigned char value;
    if (parse_byte(token(), &value) == FAILED) {
      test_failed();
      err_text("Unknown data \"");
      err_text(token());
      err_text("\" in test \"");
      err_text(id());
      err_text(
          "\"! Must either be a character, two character hexadecimal value, 0d prefixed 8bit decimal value, "
          "0b "
          "prefixed 8bit binary value or END.\n");
      err_flush();
      return BYTES_CUT_SHORT;
    }
    int added = test_bytes_add(&listed, value);
    if (added != BYTES_ADDED) {
      test_failed();
      err_text(added == BYTES_OVERFLOW ? "Test byte buffer would overflow.\n"
                                       : "Could not allocate memory for test bytes.\n");
      err_flush();
      return BYTES_CUT_SHORT;
    }
  }
  return BYTES_CUT_SHORT;
}

void compare_at(long long start) {
  size_t size = current_binary.size;
  if (start < 0 || static_cast<unsigned long long>(start) > size || size - start < listed.count) {
    test_failed();
    err_text("Address range is outside the binary file.\n");
    err_flush();
    return;
  }
  auto *binary = reinterpret_cast<const unsigned char *>(current_binary.data) + start;
  bool mismatch = false;
  for (size_t i = 0; i < listed.count; i++) {
    if (binary[i] == listed.data[i])
      continue;
    if (!mismatch) {
      test_failed();
      err_text("Bytes that don't match: ");
    } else {
      err_text(", ");
    }
    mismatch = true;
    err_number(static_cast<long long>(i + 1));
    err_text(" (GOT: $");
    err_hex2(binary[i]);
    err_text(" EXPECTED: $");
    err_hex2(listed.data[i]);
    err_text(")");
  }
  if (mismatch) {
    err_text("\n");
    err_flush();
  } else {
    test_succeeded();
  }
}

void check_tags(char x, char y) {
  std::string_view binary = current_binary.view();
  const char open_tag[3] = {x, y, '>'};
  const char close_tag[3] = {'<', x, y};
  const std::string_view tag_id(open_tag, 2);
  size_t open_at = binary.find(std::string_view(open_tag, 3));
  if (open_at == std::string_view::npos) {
    test_failed();
    err_text("Could not find tag \"");
    err_text(tag_id);
    err_text(">\".\n");
    err_flush();
    return;
  }
  size_t close_at = binary.find(std::string_view(close_tag, 3), open_at);
  if (close_at == std::string_view::npos) {
    test_failed();
    err_text("Could not find tag \"<");
    err_text(tag_id);
    err_text("\".\n");
    err_flush();
    return;
  }
  // "><" can close at the byte after it opens: then the count is negative.
  long long between = static_cast<long long>(close_at) - static_cast<long long>(open_at) - 3;
  if (between != static_cast<long long>(listed.count)) {
    test_failed();
    err_text("There is ");
    err_number(between);
    err_text(" bytes between the tags ");
    err_quoted(tag_id);
    err_text(", but the test ");
    err_quoted(id());
    err_text(" defines ");
    err_number(static_cast<long long>(listed.count));
    err_text(" bytes.\n");
    err_flush();
    return;
  }
  compare_at(static_cast<long long>(open_at) + 3);
}

// What a test leaves for the run: go on, end it with the result so far, or fail it.
enum test_outcome { NEXT_TEST, RUN_ENDS, RUN_FAILS };

test_outcome after_bytes(bytes_result bytes) { return bytes == BYTES_COMPLETE ? NEXT_TEST : RUN_ENDS; }

// -y and -n: a missing string goes on to the next test, a forbidden one stops the run.
test_outcome string_test(bool wanted) {
  bool found = current_binary.view().find(token()) != std::string_view::npos;
  if (found == wanted) {
    test_succeeded();
    return NEXT_TEST;
  }
  test_failed();
  err_text(wanted ? "Could not find string \"" : "Found forbidden string \"");
  err_text(token());
  err_text("\".\n");
  err_flush();
  return wanted ? NEXT_TEST : RUN_FAILS;
}

void start_missing(std::string_view what) {
  test_failed();
  err_text(what);
  err_text(" is missing in \"");
  err_text(tests_name);
  err_text("\".\n");
  err_flush();
}

// One test after its id. The text ending inside a test header fails the run.
test_outcome run_one_test() {
  if (!next_token())
    return RUN_FAILS;
  if (token_length != 2) {
    test_failed();
    err_text("TAG ID must be exactly two characters long. Error in ");
    err_quoted(token());
    err_text(".\n");
    err_flush();
    return RUN_FAILS;
  }
  if (token() == "-a") {
    if (!next_token())
      return RUN_FAILS;
    long long address;
    if (parse_address(token(), &address) == FAILED) {
      err_quoted(token());
      err_text(" is not a number.\n");
      err_flush();
      return RUN_FAILS;
    }
    if (!next_token() || token() != "START") {
      start_missing("START");
      return RUN_FAILS;
    }
    bytes_result bytes = read_listed_bytes();
    compare_at(address);
    return after_bytes(bytes);
  }
  if (token() == "-y" || token() == "-n") {
    bool wanted = token() == "-y";
    if (!next_token())
      return RUN_FAILS;
    return string_test(wanted);
  }
  char x = token_buffer[0], y = token_buffer[1];
  if (!next_token())
    return RUN_FAILS;
  if (token() != "START") {
    start_missing("START/-a/-y/-n");
    return RUN_FAILS;
  }
  bytes_result bytes = read_listed_bytes();
  check_tags(x, y);
  return after_bytes(bytes);
}

}  // namespace

int run_tests(std::string_view text, const char *first_input_name) {
  tests_name = first_input_name;
  run_result = 0;
  binary_loaded = false;
  if (token_buffer == nullptr) {
    test_id = static_cast<char *>(std::malloc(MAX_TOKEN_LENGTH + 1));
    if (test_id == nullptr || token_buffers_allocate() == FAILED) {
      err_text("Error allocating memory for test buffers.\n");
      err_flush();
      return 1;
    }
  }
  if (listed.data == nullptr && test_bytes_allocate(&listed) == FAILED) {
    err_text("Error allocating memory for test bytes.\n");
    err_flush();
    return 1;
  }
  token_reader_start(text);

  if (!next_token()) {
    err_text("No binary file name found in input.\n");
    err_flush();
    return 1;
  }
  if (load_binary(token_buffer) != LOADED)
    return 1;

  for (;;) {
    // A clean end of the tests text here ends the run with what the tests gave.
    if (!next_token())
      return run_result;
    load_result loaded = load_binary(token_buffer);
    if (loaded == LOAD_FAILED)
      return 1;
    if (loaded == LOADED)
      continue;
    std::memcpy(test_id, token_buffer, token_length + 1);
    test_id_length = token_length;
    test_outcome outcome = run_one_test();
    if (outcome == RUN_FAILS)
      return 1;
    if (outcome == RUN_ENDS)
      return run_result;
  }
}
