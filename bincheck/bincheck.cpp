// bincheck's command line: [-s] <TESTS FILE / SOURCE FILES...>
#include "bincheck.h"

#include <cstdlib>
#include <cstring>

namespace {

void print_usage(const char *program) {
  err_text("\nBincheck 2.4\n\nUSAGE: ");
  err_text(program);
  err_text(
      " [-s] <TESTS FILE / SOURCE FILES...>\n"
      "\n"
      "If -s is given then we read tests file data from the comments of source code files.\n"
      "\n"
      "TESTS FILE FORMAT:\n"
      "\n"
      "...\n"
      "<BINARY FILE NAME>\n"
      "<TEST ID> <TAG ID> START <BYTE 1> <BYTE 2> ... <BYTE N> END /* Require the bytes to be between the "
      "tags */\n"
      "<TEST ID> -a <INTEGER ADDRESS> START <BYTE 1> <BYTE 2> ... <BYTE N> END /* Require the bytes to be at "
      "the "
      "address */\n"
      "<TEST ID> -y <STRING> /* Require that the string is found */\n"
      "<TEST ID> -n <STRING> /* Require that the string is not found */\n"
      "...\n"
      "\n"
      "If <TAG ID> is \"01\", then we test if the bytes between \"01>\" and \"<01\" match with bytes 1...n\n"
      "Byte values can be characters, hexadecimal ($12, 12, 0x12), decimal (0d18), or binary (0b10010).\n"
      "\n");
  err_flush();
}

// Only prints: the message brings its own line break, and the caller still has to return the exit
// code.
void fail_with(const char *message) {
  err_text(message);
  err_flush();
}

// Copies of the input file names (every argument but -s).
struct input_names {
  char **names = nullptr;
  int count = 0;
  ~input_names() {
    for (int i = 0; i < count; i++)
      std::free(names[i]);
    std::free(names);
  }
};

}  // namespace

// Failures return a literal 1, because FAILED is 0 and would tell the shell that all went well.
int main(int argc, char **argv) {
  if (argc < 2) {
    print_usage(argc > 0 && argv[0] != nullptr ? argv[0] : "");
    return 1;
  }

  bool from_sources = false;
  input_names inputs;
  // One slot per argument is always enough, as the program name is never stored: "bincheck -s a b"
  // makes 4 slots and fills 2.
  inputs.names = static_cast<char **>(std::malloc(sizeof(char *) * argc));
  if (inputs.names == nullptr) {
    fail_with("Error allocating memory for input filenames.\n");
    return 1;
  }
  for (int i = 1; i < argc; i++) {
    // Accepted at any position, even after file names, and repeating it changes nothing.
    if (std::strcmp(argv[i], "-s") == 0) {
      from_sources = true;
      continue;
    }
    size_t length = std::strlen(argv[i]);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy == nullptr) {
      fail_with("Error allocating memory for input filename.\n");
      return 1;
    }
    std::memcpy(copy, argv[i], length + 1);
    // Counted only once the copy exists, so cleanup never reaches an unset slot.
    inputs.names[inputs.count++] = copy;
  }
  if (inputs.count == 0) {
    fail_with("No input files given.\n");
    return 1;
  }

  byte_block input;
  if (read_input(inputs.names, inputs.count, from_sources, &input) == FAILED)
    return 1;
  // The tests text ends at its first NUL, if it has one.
  input.size = std::strlen(input.data);
  if (from_sources) {
    // Extraction works in place and returns the new length, so the terminator has to be set again
    // at the new end.
    input.size = extract_comments(input.data, input.size);
    input.data[input.size] = '\0';
  }
  // The view borrows input's memory, which lives until main returns. The name passed is the first
  // argument other than -s.
  return run_tests(input.view(), inputs.names[0]);
}
