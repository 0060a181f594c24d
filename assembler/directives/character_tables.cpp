// Character tables and string maps: .ASCIITABLE/.ASCTABLE fill the
// one-to-one table that .ASC applies; .STRINGMAPTABLE loads a file that maps
// texts of any length to byte sequences, and .STRINGMAP converts a string
// with such a table by greedy longest match.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "source.h"

namespace {

// The program text reads as NUL past its end, as the lexer sees it.
char text_at(int32_t index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(source_size) ? source_text[index] : '\0';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char to_upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  return (c >= 'a' && c <= 'f' ? c - 'a' : c - 'A') + 10;
}

struct stringmap_entry {
  std::vector<uint8_t> bytes;
  std::string text;
};

struct stringmap_table {
  std::string name;  // compared ignoring case
  std::string path;
  // In file order; a later line comes first when entries are compared.
  std::vector<stringmap_entry> entries;
};

// Oldest first; the newest table of a name is the one found.
std::vector<stringmap_table> stringmap_tables;

int refuse(const char *message) {
  report_error(error_type::DIRECTIVE_ERROR, "%s", message);
  return FAILED;
}

void skip_blanks() {
  while (is_blank(text_at(source_cursor))) {
    at_line_start = 0;
    source_cursor++;
  }
}

// The word next on this line (ignoring case), followed by a blank or the
// line's end; the cursor moves past it only then.
bool take_word(const char *word) {
  skip_blanks();
  int32_t k = 0;
  for (; word[k] != '\0'; k++)
    if (to_upper_ascii(text_at(source_cursor + k)) != word[k])
      return false;
  const char after = text_at(source_cursor + k);
  if (!is_blank(after) && after != '\n' && after != '\0')
    return false;
  source_cursor += k;
  return true;
}

// One end of a mapping range: an integer 0 .. 255 or a one-character string.
// Read as a plain operand, so that an operator in the target later on the
// line does not make the whole line look like one calculation.
int read_character_code(int32_t *code) {
  static const char message[] = "The entry must be a positive 8-bit immediate value or one letter string.\n";
  int read;
  {
    mode_switch calculations(&input_number_expects_calculations, 0);
    read = input_number();
  }
  if (read == FAILED)
    return FAILED;
  if (read == SUCCEEDED && number_value >= 0 && number_value <= 255) {
    *code = number_value;
    return SUCCEEDED;
  }
  if (read == NUMBER_STRING && string_size == 1) {
    *code = static_cast<uint8_t>(label_text[0]);
    return SUCCEEDED;
  }
  return refuse(message);
}

// "MAP start [TO end] = target", the cursor just after MAP.
int read_mapping(const char *shown) {
  // The start may stand on a later line.
  skip_blanks_and_line_breaks();
  int32_t start = 0;
  if (read_character_code(&start) == FAILED)
    return FAILED;
  int32_t end = start;
  if (take_word("TO") && read_character_code(&end) == FAILED)
    return FAILED;
  if (end < start)
    return refuse("The end address of the mapping must be larger than the staring address.\n");
  skip_blanks();
  if (text_at(source_cursor) != '=') {
    report_error(error_type::DIRECTIVE_ERROR, "Error in .%s data structure.\n", shown);
    return FAILED;
  }
  source_cursor++;
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED)
    return refuse("The entry must be a positive 8-bit immediate value.\n");
  if (number_value < 0 || number_value > 255)
    return refuse("The entry must be a positive 8-bit immediate value or one letter string.\n");
  int32_t target = number_value;
  for (int32_t code = start; code <= end; code++, target++) {
    if (target > 255)
      return refuse("The mapping overflows from the ASCII table!\n");
    ascii_table[code] = static_cast<uint8_t>(target);
  }
  return SUCCEEDED;
}

// input_number for a name or file name: calculations off, and escapes off
// unless with_escapes. NUMBER_STRING or NUMBER_LABEL leave the text in
// label_text.
int read_name_operand(bool with_escapes) {
  mode_switch calculations(&input_number_expects_calculations, 0);
  mode_switch escapes(&input_number_process_escapes, with_escapes ? input_number_process_escapes : 0);
  return input_number();
}

void report_map_line(const char *format, int32_t line, const std::string &path) {
  report_error(error_type::DIRECTIVE_ERROR, format, line, path.c_str());
}

// One line (or 255-character piece) of a map file; entries go to table.
int parse_map_line(char *line, int32_t line_number, const std::string &path, stringmap_table *table) {
  if (line[0] == ';' || line[0] == '#')
    return SUCCEEDED;
  char *equals = std::strchr(line, '=');
  if (equals == nullptr)
    return SUCCEEDED;
  if (equals == line) {
    report_map_line("STRINGMAPTABLE: No text before '=' at line %d of file \"%s\".\n", line_number, path);
    return FAILED;
  }
  for (const char *c = line; c < equals; c++) {
    if (!is_hex_digit(*c)) {
      report_error(error_type::DIRECTIVE_ERROR,
                   "STRINGMAPTABLE: Invalid hex character '%c' at line %d of file \"%s\".\n", *c, line_number,
                   path.c_str());
      return FAILED;
    }
  }
  char *text = equals + 1;
  int32_t length = static_cast<int32_t>(std::strlen(text));
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
    length--;
  if (length == 0) {
    report_map_line("STRINGMAPTABLE: no text after '=' at line %d of file \"%s\".\n", line_number, path);
    return FAILED;
  }
  if (process_escapes(text, &length) == FAILED)
    return FAILED;

  stringmap_entry entry;
  // Pairs of digits counted from the right: an odd first digit is a byte alone.
  const int32_t digits = static_cast<int32_t>(equals - line);
  int32_t at = 0;
  if (digits % 2 == 1) {
    entry.bytes.push_back(static_cast<uint8_t>(hex_digit_value(line[0])));
    at = 1;
  }
  for (; at < digits; at += 2)
    entry.bytes.push_back(static_cast<uint8_t>(hex_digit_value(line[at]) * 16 + hex_digit_value(line[at + 1])));
  entry.text.assign(text, static_cast<size_t>(length));
  table->entries.push_back(std::move(entry));
  return SUCCEEDED;
}

int load_map_file(FILE *file, const std::string &path, stringmap_table *table) {
  // Longer lines are read in pieces of 255 characters, each a line of its own.
  char line[256];
  int32_t line_number = 0;
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    line_number++;
    if (parse_map_line(line, line_number, path, table) == FAILED)
      return FAILED;
  }
  return SUCCEEDED;
}

stringmap_table *find_table(const char *name) {
  for (size_t i = stringmap_tables.size(); i-- > 0;)
    if (compare_ignoring_case(stringmap_tables[i].name.c_str(), name) == 0)
      return &stringmap_tables[i];
  return nullptr;
}

// The entry with the longest text that the string holds at its start; of
// equal lengths the one from the latest line.
const stringmap_entry *longest_match(const stringmap_table &table, const char *text, size_t left) {
  const stringmap_entry *best = nullptr;
  for (size_t i = table.entries.size(); i-- > 0;) {
    const stringmap_entry &e = table.entries[i];
    if (e.text.size() > left || (best != nullptr && e.text.size() <= best->text.size()))
      continue;
    if (std::memcmp(e.text.data(), text, e.text.size()) == 0)
      best = &e;
  }
  return best;
}

}  // namespace

int directive_asciitable(int) {
  const std::string shown = token_buffer + 1;
  for (int i = 0; i < 256; i++)
    ascii_table[i] = static_cast<uint8_t>(i);
  for (;;) {
    const int read = get_next_token();
    if (read == SUCCEEDED && token_buffer[0] == '.') {
      const int conditional = dispatch_conditional_directive();
      if (conditional == FAILED)
        return FAILED;
      if (conditional == SUCCEEDED)
        continue;
      if (compare_ignoring_case(token_buffer, ".ENDA") == 0) {
        ascii_table_defined = 1;
        return SUCCEEDED;
      }
    } else if (read == SUCCEEDED && compare_ignoring_case(token_buffer, "MAP") == 0) {
      if (read_mapping(shown.c_str()) == FAILED)
        return FAILED;
      continue;
    }
    report_error(error_type::DIRECTIVE_ERROR, "Error in .%s data structure.\n", shown.c_str());
    return FAILED;
  }
}

int directive_stringmaptable(int) {
  int read = read_name_operand(false);
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(".STRINGMAPTABLE needs a name string.\n");
  stringmap_tables.emplace_back();
  stringmap_table *table = &stringmap_tables.back();
  table->name = label_text;

  read = read_name_operand(false);
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(".STRINGMAPTABLE needs a file name string.\n");
  std::string name = label_text;
  for (char &c : name)
    if (c == '\\')
      c = '/';
  std::string path = incdir_directory + name;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    // With -MG the search hands over an empty temporary file: the table stays empty.
    if (find_file(name.c_str(), &file, 0, "rb") == SUCCEEDED && file != nullptr)
      path = full_name;
    else if (options.dependency_fake_missing_files)
      return FAILED;  // no temporary file could be made; the search said so
  }
  if (file == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Error opening file \"%s\".\n", name.c_str());
    return FAILED;
  }
  table->path = path;
  bool listed = false;
  for (const std::string &known : stringmap_file_names)
    if (known == path)
      listed = true;
  if (!listed)
    stringmap_file_names.push_back(path);
  const int loaded = load_map_file(file, path, table);
  std::fclose(file);
  return loaded;
}

int directive_stringmap(int) {
  int read = read_name_operand(true);
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(".STRINGMAP needs a table name.\n");
  const stringmap_table *table = find_table(label_text);
  if (table == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "STRINGMAP: Could not find table called \"%s\".\n", label_text);
    return FAILED;
  }
  read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING)
    return refuse("STRINGMAP: No string given.\n");

  stream_command(stream_op::LINE, current_line());
  const size_t size = static_cast<size_t>(string_size);
  size_t at = 0;
  while (at < size) {
    const stringmap_entry *match = longest_match(*table, label_text + at, size - at);
    if (match == nullptr || match->text.empty()) {
      if (options.dependency_fake_missing_files)
        return SUCCEEDED;
      report_error(error_type::DIRECTIVE_ERROR, "STRINGMAP: Could not find a match in the table at substring \"%s\".\n",
                   label_text + at);
      return FAILED;
    }
    for (uint8_t byte : match->bytes)
      stream_command(stream_op::BYTE, byte);
    at += match->text.size();
  }
  return SUCCEEDED;
}

void free_string_maps() { stringmap_tables.clear(); }
