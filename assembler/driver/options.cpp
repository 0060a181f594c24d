// The command line: option flags, -D definitions, -I directories, the usage
// text and the name of the output file.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver.h"
#include "phase1.h"

// The option flags are set by parse_options (and reset_options) only; the
// rest of the assembler reads them.
option_flags options;
FILE *dependency_stream = stdout;    // where rules go without -MF
int defining_from_command_line = 1;  // cleared by the driver just before the source is loaded

namespace {

// Leaves stdout open and may be called repeatedly, since the stream falls back to stdout each
// time. It also clears the file name, so -MF has to store its new name after this call, not
// before.
void close_dependency_file() {
  if (dependency_stream != nullptr && dependency_stream != stdout)
    fclose(dependency_stream);
  dependency_stream = stdout;
  options.dependency_file_name.clear();
}

// Whether the -MF file could be written later: an existing file that is no
// directory and may be written, or a new name in a directory that may be
// written. Nothing is created now, so a run that fails leaves nothing behind.
bool dependency_file_writable(const char *path) {
  struct stat existing;
  // An existing path is decided here alone; the directory test below is for names that do not
  // exist yet.
  if (stat(path, &existing) == 0)
    return !S_ISDIR(existing.st_mode) && access(path, W_OK) == 0;
  std::string directory = path;
  // The directory part is what precedes the last slash: "out/main.d" gives "out", "main.d" gives
  // ".", and "/main.d" keeps its one slash so that the root is tested and not an empty name.
  size_t slash = directory.rfind('/');
  if (slash == std::string::npos)
    directory = ".";
  else
    directory.resize(slash == 0 ? 1 : slash);
  if (stat(directory.c_str(), &existing) != 0 || !S_ISDIR(existing.st_mode))
    return false;
  // Creating a file takes both write and search permission on the directory.
  return access(directory.c_str(), W_OK | X_OK) == 0;
}

// The standard decimal conversion: leading blanks and a sign, non-numbers 0.
int decimal_argument(const char *text) {
  // A long may be wider than an int, so the value is clamped before the cast; a plain cast could
  // turn a huge width into a small or negative one.
  long value = strtol(text, nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return static_cast<int>(value);
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The character must have passed is_hex_digit already: what is neither a decimal digit nor a
// lower-case letter is treated as 'A' to 'F'. 'b' and 'B' both give 11.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return c - 'A' + 10;
}

// Numbers wrap at 32 bits as the assembler's integers do.
bool parse_hexadecimal(const char *digits, int32_t *value) {
  // Accumulated unsigned, so bits shifted out at the top are simply dropped: "123456789" keeps
  // 0x23456789.
  uint32_t result = 0;
  for (const char *c = digits; *c != '\0'; c++) {
    // An "h" ends the number only as the very last character. "1Fh" gives 31, while in "1h2" the
    // "h" reaches the digit test and the value is refused.
    if ((*c == 'h' || *c == 'H') && c[1] == '\0')
      break;
    if (!is_hex_digit(*c))
      return false;
    result = (result << 4) | static_cast<uint32_t>(hex_digit_value(*c));
  }
  *value = static_cast<int32_t>(result);
  return true;
}

// Takes the digits without their prefix, the highest bit first, and reads no more than the 32 that
// fit the result: "1010" gives 10.
bool parse_binary(const char *digits, int32_t *value) {
  uint32_t result = 0;
  for (int i = 0; i < 32 && digits[i] != '\0'; i++) {
    if (digits[i] != '0' && digits[i] != '1')
      return false;
    result = (result << 1) | static_cast<uint32_t>(digits[i] - '0');
  }
  *value = static_cast<int32_t>(result);
  return true;
}

// There is no sign handling: notation_of picks DECIMAL only for a leading digit, so "-5" is stored
// as the string "-5". Wrapping shows at the top of the range, where "4294967295" gives -1.
bool parse_decimal(const char *digits, int32_t *value) {
  uint32_t result = 0;
  for (const char *c = digits; *c != '\0'; c++) {
    if (*c < '0' || *c > '9')
      return false;
    result = result * 10U + static_cast<uint32_t>(*c - '0');
  }
  *value = static_cast<int32_t>(result);
  return true;
}

// The text between the quotes of a quoted -D value, with \" unescaped.
bool parse_quoted(const char *value_text, std::string *text) {
  // Starts behind the opening quote. The first unescaped quote must also be the last character, so
  // "ab"c" is refused. An escaped quote never closes the text, and a value that is one single
  // quote character finds no closing one and fails too.
  for (const char *c = value_text + 1; *c != '\0'; c++) {
    if (c[0] == '\\' && c[1] == '"') {
      text->push_back('"');
      c++;
    } else if (*c == '"') {
      return c[1] == '\0';
    } else {
      text->push_back(*c);
    }
  }
  return false;
}

// What a -D value is written as, judged from its first and last characters only; the parser chosen
// for it then checks the characters in between. PLAIN text becomes a string definition unchanged.
enum class value_notation { HEXADECIMAL, BINARY, DECIMAL, QUOTED, PLAIN };

// The length must not be 0, because the last character is read at once; the caller refuses an
// empty value first. The order of the tests decides ambiguous spellings: "10h" is hexadecimal and
// not decimal, and "0b1h" is hexadecimal 0xB1 and not binary, because the "h" suffix is looked at
// before the "0b" prefix.
value_notation notation_of(const char *v, size_t length) {
  char last = v[length - 1];
  if (v[0] == '$' || (v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) ||
      (is_hex_digit(v[0]) && (last == 'h' || last == 'H')))
    return value_notation::HEXADECIMAL;
  if (v[0] == '%' || (v[0] == '0' && (v[1] == 'b' || v[1] == 'B')))
    return value_notation::BINARY;
  if (v[0] >= '0' && v[0] <= '9')
    return value_notation::DECIMAL;
  if (v[0] == '"' && last == '"')
    return value_notation::QUOTED;
  return value_notation::PLAIN;
}

int add_number_definition(const std::string &name, int32_t number) {
  return add_a_new_definition(name.c_str(), nullptr, DEFINITION_KIND_VALUE, 0, number);
}

int add_string_definition(const std::string &name, const std::string &text) {
  return add_a_new_definition(name.c_str(), text.c_str(), DEFINITION_KIND_STRING, static_cast<int>(text.size()), 0);
}

bool takes_value(int i, int argc) { return i + 1 < argc; }

}  // namespace

// Adds one definition from "NAME" or "NAME=VALUE". When joined is set the text still carries its
// two-character "-D", which is skipped. A name alone is defined as the number 0, but "NAME=" with
// nothing behind the sign fails.
int _parse_and_add_definition(const char *text, int joined) {
  if (joined)
    text += 2;
  // Only the first "=" separates, so "A=x=y" defines A as the string "x=y".
  const char *equals = strchr(text, '=');
  size_t name_length = equals != nullptr ? static_cast<size_t>(equals - text) : strlen(text);
  if (name_length > static_cast<size_t>(MAX_NAME_LENGTH))
    return FAILED;
  std::string name(text, name_length);
  if (equals == nullptr)
    return add_number_definition(name, 0);

  const char *value_text = equals + 1;
  size_t value_length = strlen(value_text);
  if (value_length == 0)
    return FAILED;

  int32_t number = 0;
  bool number_ok = true;
  switch (notation_of(value_text, value_length)) {
    case value_notation::HEXADECIMAL: {
      // Only a prefix is removed here; an "h" suffix is left for parse_hexadecimal to recognise.
      // "$1F", "0x1F" and "1Fh" all give 31.
      const char *digits = value_text;
      if (digits[0] == '$')
        digits += 1;
      else if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits += 2;
      number_ok = parse_hexadecimal(digits, &number);
      break;
    }
    case value_notation::BINARY:
      // "%" is one character to skip and "0b" is two; notation_of returns BINARY for no other
      // beginning.
      number_ok = parse_binary(value_text + (value_text[0] == '%' ? 1 : 2), &number);
      break;
    case value_notation::DECIMAL:
      number_ok = parse_decimal(value_text, &number);
      break;
    case value_notation::QUOTED: {
      std::string unquoted;
      if (!parse_quoted(value_text, &unquoted)) {
        console_print(0, "_PARSE_AND_ADD_DEFINITION: Incorrectly terminated quoted string (%s).\n", value_text);
        return FAILED;
      }
      return add_string_definition(name, unquoted);
    }
    case value_notation::PLAIN:
      return add_string_definition(name, value_text);
  }
  if (!number_ok) {
    console_print(0, "_PARSE_AND_ADD_DEFINITION: Error in value (%s).\n", value_text);
    return FAILED;
  }
  return add_number_definition(name, number);
}

// Stores the directory ready to be put in front of a file name: backslashes become slashes and one
// slash is appended, so "inc\sub" is kept as "inc/sub/".
int add_include_directory(const char *text, int joined) {
  if (joined)
    text += 2;
  size_t length = strlen(text);
  if (length > static_cast<size_t>(MAX_NAME_LENGTH))
    return FAILED;
  std::string directory(text, length);
  for (char &c : directory) {
    if (c == '\\')
      c = '/';
  }
  directory.push_back('/');
  options.include_directories.push_back(std::move(directory));
  return SUCCEEDED;
}

// The stream is closed first because it lives outside the options structure: assigning fresh
// options alone would leave an earlier dependency file in use.
void reset_options() {
  close_dependency_file();
  options = {};
  defining_from_command_line = 1;
}

void free_options() {
  close_dependency_file();
  options.include_directories.clear();
}

// Returns 1 only when a source file was named. A return of 0 with keep_going untouched means wrong
// usage, and the caller prints the usage text; a refused definition clears keep_going as well.
// Flags take effect from left to right, so later ones can undo earlier ones.
int parse_options(char **argv, int argc, int *keep_going) {
  bool test_assemble = false;
  bool source_given = false;
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    // -o and -l share one setting, so a second output of either kind is refused. Naming an output
    // also cancels an earlier dry run, such as the one -M turns on.
    if (strcmp(arg, "-o") == 0 || strcmp(arg, "-l") == 0) {
      if (options.output_kind != OUTPUT_KIND_UNSET || !takes_value(i, argc))
        return 0;
      options.output_kind = arg[1] == 'o' ? OUTPUT_KIND_OBJECT : OUTPUT_KIND_LIBRARY;
      options.output_file_name = argv[++i];
      options.dry_run = 0;
    } else if (strcmp(arg, "-D") == 0) {
      if (!takes_value(i, argc))
        return 0;
      int result;
      // The shell may hand over "-D NAME = VALUE" as four arguments. They are joined to
      // "NAME=VALUE" here, and i is moved to VALUE so that the loop continues behind it.
      if (i + 2 < argc && strcmp(argv[i + 2], "=") == 0) {
        if (i + 3 >= argc)
          return 0;
        std::string joined = std::string(argv[i + 1]) + "=" + argv[i + 3];
        result = _parse_and_add_definition(joined.c_str(), 0);
        i += 3;
      } else {
        result = _parse_and_add_definition(argv[++i], 0);
      }
      if (result == FAILED) {
        *keep_going = 0;
        return 0;
      }
    } else if (strcmp(arg, "-I") == 0) {
      if (!takes_value(i, argc))
        return 0;
      add_include_directory(argv[++i], 0);
    } else if (strcmp(arg, "-i") == 0) {
      options.list_info_wanted = 1;
    } else if (strcmp(arg, "-k") == 0) {
      options.retain_empty_sections = 1;
    } else if (strcmp(arg, "-p") == 0) {
      options.console_pause = 1;
    } else if (strcmp(arg, "-SX") == 0 || strcmp(arg, "-SY") == 0) {
      if (!takes_value(i, argc))
        return 0;
      (arg[2] == 'X' ? options.console_width : options.console_height) = decimal_argument(argv[++i]);
    } else if (strcmp(arg, "-v") == 0) {
      options.verbosity = VERBOSITY_FULL;
    } else if (strcmp(arg, "-v1") == 0) {
      options.verbosity = VERBOSITY_DISCARDS;
    } else if (strcmp(arg, "-v2") == 0) {
      options.verbosity = VERBOSITY_USAGE;
    } else if (strcmp(arg, "-w") == 0) {
      options.colonless_labels = 0;
    } else if (strcmp(arg, "-h") == 0) {
      options.default_label_hint = 2;
    } else if (strcmp(arg, "-s") == 0) {
      options.sizeof_definitions_wanted = 0;
    } else if (strcmp(arg, "-d") == 0) {
      options.label_deltas_enabled = 0;
    } else if (strcmp(arg, "-t") == 0) {
      options.dry_run = 1;
      // Remembered apart from dry_run because a later -o, -l or -MD clears that one. With "-t -o
      // main.o main.asm" the flag goes to 1, then to 0, and is set again after the loop.
      test_assemble = true;
    } else if (strcmp(arg, "-M") == 0) {
      // Turning the rules on also unlocks -MP, -MF and -MG below; ahead of -M those are not
      // recognised as options. The stream goes back to stdout until a following -MF names a file.
      options.dependency_rules_wanted = 1;
      close_dependency_file();
      options.verbosity = VERBOSITY_NONE;
      options.dependency_fake_missing_files = 0;
      options.dry_run = 1;
      options.quiet = 1;
    } else if (options.dependency_rules_wanted && strcmp(arg, "-MP") == 0) {
      options.dependency_phony_targets = 1;
    } else if (options.dependency_rules_wanted && strcmp(arg, "-MF") == 0) {
      if (!takes_value(i, argc))
        return 0;
      // Closing first lets a second -MF replace the first. The new name is stored only after the
      // path has passed the check.
      close_dependency_file();
      if (argv[i + 1][0] == '\0' || !dependency_file_writable(argv[i + 1]))
        return 0;
      options.dependency_file_name = argv[++i];
    } else if (options.dependency_rules_wanted && strcmp(arg, "-MG") == 0) {
      options.dependency_fake_missing_files = 1;
    } else if (strcmp(arg, "-MD") == 0) {
      options.dry_run = 0;
    } else if (strcmp(arg, "-q") == 0) {
      options.quiet = 1;
    } else if (strcmp(arg, "-x") == 0) {
      options.extra_builtins = 1;
    } else if (strcmp(arg, "-c") == 0) {
      options.continue_after_errors = 1;
    } else if (i == argc - 1) {
      // The last argument is the source unless it equals one of the flags tested above. The joined
      // -D and -I forms are tested after this, so they count as options only in front of the last
      // argument.
      options.source_file_name = arg;
      source_given = true;
    } else if (strncmp(arg, "-D", 2) == 0) {
      if (_parse_and_add_definition(arg, 1) == FAILED) {
        *keep_going = 0;
        return 0;
      }
    } else if (strncmp(arg, "-I", 2) == 0) {
      add_include_directory(arg, 1);
    } else {
      return 0;
    }
  }
  if (test_assemble)
    options.dry_run = 1;
  return source_given ? 1 : 0;
}

// Without -o or -l the object file is named after the source: "src.d/main.v2.asm" gives
// "src.d/main.o", and a name without a dot just gains ".o".
int decide_output_file() {
  if (options.output_kind == OUTPUT_KIND_UNSET) {
    // Only the file name's own first "." counts, not one in a directory name.
    size_t name_start = options.source_file_name.rfind('/');
    name_start = name_start == std::string::npos ? 0 : name_start + 1;
    size_t dot = options.source_file_name.find('.', name_start);
    options.output_file_name = options.source_file_name.substr(0, dot) + ".o";
    options.output_kind = OUTPUT_KIND_OBJECT;
  }
  // Runs for derived names too: a source called "main.o" without -o would derive itself as its
  // output and is refused here.
  if (options.source_file_name == options.output_file_name) {
    console_print(0, "MAIN: Input and output files share the same name!\n");
    return FAILED;
  }
  return SUCCEEDED;
}

void print_usage(const char *invocation_name) {
  static const char title[] = "ZEB CP1610 Macro Assembler v10.8";
  static const char version[] = "$VER: zeb-cp1610 10.8 (25.11.2026)";
  // The title is centred in 64 columns, which with "---" on both sides fill the 70 of the rule. A
  // title of 32 characters gets 16 blanks left and right; for an odd length the right side gets
  // the extra one.
  const int title_length = static_cast<int>(sizeof(title)) - 1;
  const int left = (64 - title_length) / 2;
  const int right = 64 - left - title_length;
  const int version_indent = (70 - (static_cast<int>(sizeof(version)) - 1)) / 2;
  const std::string rule(70, '-');

  console_print(1, "%s\n", rule.c_str());
  console_print(1, "---%*s%s%*s---\n", left, "", title, right, "");
  console_print(1, "%s\n", rule.c_str());
  console_print(1, "%*s%s\n", version_indent, "", version);
  console_print(1, "\n");
  console_print(1, "USAGE: %s [OPTIONS] <OUTPUT> <ASM FILE>\n", invocation_name);
  console_print(1, "\n");
  console_print(1, "OPTIONS:\n");
  // The option list is split in two because the -SX and -SY lines between the halves are formatted
  // with the default sizes.
  static const char *const option_lines[] = {
      "-c  Continue parsing after an error\n",
      "-d  Disable ZEB's ability to calculate A-B where A and B are labels\n",
      "-h  Assume all label references are 16-bit by default (size hints\n",
      "    still work)\n",
      "-i  Add list file information\n",
      "-k  Keep empty sections\n",
      "-M  Enable makefile generation\n",
      "-MP Create a phony target for each dependency other than the main file,\n",
      "    use this after -M\n",
      "-MF <FILE> Specify a file to write the dependencies to instead of stdout,\n",
      "    use this after -M\n",
      "-MG Enable fake file handling, use this after -M\n",
      "-MD Request .o generation, use this after -M\n",
      "-p  Pause printing after a screen full of text has been printed,\n",
      "    use this with -SX and -SY\n",
      "-q  Quiet\n",
      "-s  Don't create _sizeof_* and _paddingof_* definitions\n",
  };
  for (const char *line : option_lines)
    console_print(1, "%s", line);
  console_print(1, "-SX <WIDTH> The number of characters per line in console (default %d)\n", DEFAULT_CONSOLE_WIDTH);
  console_print(1, "-SY <HEIGHT> The number of lines in console (default %d)\n", DEFAULT_CONSOLE_HEIGHT);
  static const char *const more_option_lines[] = {
      "-t  Test assemble\n",
      "-v  Verbose messages\n",
      "-v1 Verbose messages (only discard sections)\n",
      "-v2 Verbose messages (-v1 plus short summary)\n",
      "-w  Require labels to end in a colon\n",
      "-x  Extra compile time labels and definitions\n",
      "-I <DIR>  Include directory\n",
      "-D <DEF>  Declare definition\n",
      "\n",
      "OUTPUT:\n",
      "-o <FILE>  Output object file\n",
      "-l <FILE>  Output library file\n",
      "\n",
      "EXAMPLES:\n",
  };
  for (const char *line : more_option_lines)
    console_print(1, "%s", line);
  console_print(1, "%s -M -t -o main.o main.asm\n", invocation_name);
  console_print(1, "%s -D VER=1 -D TWO=2 -v -o main.o main.asm\n", invocation_name);
}
