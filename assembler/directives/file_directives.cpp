// Reading files byte by byte during phase 1: .FOPEN, .FCLOSE, .FSIZE,
// .FTELL, .FSEEK and .FREAD. A file is opened under a file pointer name and
// only ever read; everything the directives learn becomes a definition,
// nothing goes into the data stream.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// The program text reads as NUL past its end, as the lexer sees it.
char text_at(int32_t index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(source_size) ? source_text[index] : '\0';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

struct file_pointer {
  std::string name;       // compared exactly
  std::string file_name;  // as given, backslashes turned into slashes
  FILE *file = nullptr;
  file_pointer *next = nullptr;
};

file_pointer *file_pointers_newest = nullptr;

int refuse(const char *message) {
  report_error(error_type::DIRECTIVE_ERROR, "%s", message);
  return FAILED;
}

file_pointer *find_pointer(const char *name) {
  for (file_pointer *p = file_pointers_newest; p != nullptr; p = p->next)
    if (p->name == name)
      return p;
  return nullptr;
}

// The record named by the next token, or null after the message.
file_pointer *pointer_operand() {
  if (get_next_token() == FAILED)
    return nullptr;
  file_pointer *p = find_pointer(token_buffer);
  if (p == nullptr)
    report_error(error_type::DIRECTIVE_ERROR, "Couldn't find filepointer \"%s\".\n", token_buffer);
  return p;
}

void unlink_pointer(file_pointer *gone) {
  for (file_pointer **link = &file_pointers_newest; *link != nullptr; link = &(*link)->next) {
    if (*link == gone) {
      *link = gone->next;
      break;
    }
  }
  if (gone->file != nullptr)
    std::fclose(gone->file);
  delete gone;
}

// The file pointer name of .FSEEK, which may be followed directly by the
// sign of the offset ("fp-1"). It is read the way .FOPEN's token reader
// read it when it stored the name (macro arguments, {...} substitution and
// string definitions), but it ends at a sign too; no namespace is added and
// no value definition stands in for it, so the name always matches.
int read_seek_pointer_name(char *name, int32_t capacity) {
  for (;;) {
    char c = text_at(source_cursor);
    if (is_blank(c)) {
      at_line_start = 0;
      source_cursor++;
    } else if (c == ',') {
      source_cursor++;
    } else {
      break;
    }
  }
  int32_t length = 0;
  int depth = 0;
  for (;;) {
    char c = text_at(source_cursor);
    if (c == '\n' || c == '\0')
      break;
    if (depth == 0 && (c == ',' || is_blank(c) || c == '-' || c == '+' || (c == '(' && length > 0)))
      break;
    if (c == '{')
      depth++;
    else if (c == '}' && depth > 0)
      depth--;
    if (length >= MAX_NAME_LENGTH - 1)
      return FAILED;
    name[length++] = c;
    source_cursor++;
  }
  name[length] = '\0';
  // What the operand reader would take for a number or a string is no name.
  const char first = length > 0 ? name[0] : '\0';
  const char second = length > 1 ? name[1] : '\0';
  if (length == 0 || first == '"' || first == '\'' || (first >= '0' && first <= '9') ||
      (first == '$' && std::isxdigit(static_cast<unsigned char>(second))) ||
      (first == '%' && (second == '0' || second == '1')))
    return FAILED;
  if (macro_depth > 0) {
    if (expand_macro_arguments_nested(name, nullptr, nullptr) == FAILED)
      return FAILED;
    length = static_cast<int32_t>(std::strlen(name));
  }
  if (token_substitution_enabled == 1 && substitute_braces(capacity, name, &length) == FAILED)
    return FAILED;
  name[length] = '\0';
  const definition *def = string_definition_count > 0 ? find_definition(name) : nullptr;
  if (def != nullptr && def->kind == DEFINITION_KIND_STRING) {
    if (def->text_length >= capacity)
      return FAILED;
    std::memcpy(name, def->text, static_cast<size_t>(def->text_length));
    name[def->text_length] = '\0';
  }
  return SUCCEEDED;
}

// The definition named by the next token gets the value; replace: .FTELL
// and .FREAD replace an existing one, .FSIZE refuses it.
int define_from_next_token(double value, bool replace) {
  if (get_next_token() == FAILED)
    return FAILED;
  if (replace)
    return redefine_definition(token_buffer, nullptr, DEFINITION_KIND_VALUE, 0, value);
  return add_a_new_definition(token_buffer, nullptr, DEFINITION_KIND_VALUE, 0, value);
}

}  // namespace

int directive_fopen(int) {
  int read;
  {
    mode_switch calculations(&input_number_expects_calculations, 0);
    mode_switch escapes(&input_number_process_escapes, 0);
    read = input_number();
  }
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(".FOPEN needs a file name string.\n");
  std::string file_name = label_text;
  for (char &c : file_name)
    if (c == '\\')
      c = '/';

  if (get_next_token() == FAILED)
    return FAILED;
  file_pointer *p = find_pointer(token_buffer);
  if (p != nullptr) {
    // Opened again under the same name: the record is reused.
    if (p->file != nullptr)
      std::fclose(p->file);
    p->file = nullptr;
    p->file_name.clear();
  } else {
    p = new (std::nothrow) file_pointer;
    if (p == nullptr)
      return refuse("Out of memory error.\n");
    p->name = token_buffer;
    p->next = file_pointers_newest;
    file_pointers_newest = p;
  }

  // With -MG the file search hands over an empty temporary file for a file
  // it cannot find.
  FILE *file = nullptr;
  if (find_file(file_name.c_str(), &file, 0, "rb") == FAILED || file == nullptr) {
    // A record without a file would only mislead the directives after it.
    unlink_pointer(p);
    if (options.dependency_fake_missing_files)
      return FAILED;
    report_error(error_type::DIRECTIVE_ERROR, "Error opening file \"%s\" for reading.\n", file_name.c_str());
    return FAILED;
  }
  p->file = file;
  p->file_name = file_name;
  // The dependency rules name the file as the search opened it, once.
  bool listed = false;
  for (const std::string &known : fopen_file_names)
    if (known == full_name)
      listed = true;
  if (!listed)
    fopen_file_names.push_back(full_name);
  return SUCCEEDED;
}

int directive_fclose(int) {
  file_pointer *p = pointer_operand();
  if (p == nullptr)
    return FAILED;
  unlink_pointer(p);
  return SUCCEEDED;
}

int directive_fsize(int) {
  file_pointer *p = pointer_operand();
  if (p == nullptr)
    return FAILED;
  const long position = std::ftell(p->file);
  long size = 0;
  if (position >= 0 && std::fseek(p->file, 0, SEEK_END) == 0) {
    size = std::ftell(p->file);
    std::fseek(p->file, position, SEEK_SET);
  }
  if (size < 0)
    size = 0;
  return define_from_next_token(static_cast<double>(size), false);
}

int directive_ftell(int) {
  file_pointer *p = pointer_operand();
  if (p == nullptr)
    return FAILED;
  const long position = std::ftell(p->file);
  if (position < 0) {
    report_error(error_type::DIRECTIVE_ERROR, "Error getting ftell(%s).\n", p->name.c_str());
    return FAILED;
  }
  return define_from_next_token(static_cast<double>(position), true);
}

int directive_fseek(int) {
  char name[MAX_NAME_LENGTH + 1];
  if (read_seek_pointer_name(name, static_cast<int32_t>(sizeof(name))) == FAILED)
    return refuse(".FSEEK needs file pointer name.\n");
  file_pointer *p = find_pointer(name);
  if (p == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Couldn't find filepointer \"%s\".\n", name);
    return FAILED;
  }
  int32_t offset = 0;
  if (read_integer_operand(&offset, ".FSEEK needs immediate value for offset.\n") == FAILED)
    return FAILED;
  static const char mode_message[] = ".FSEEK needs mode (START/CURRENT/END).\n";
  if (at_end_of_line())
    return refuse(mode_message);
  const int read = get_next_token();
  if (read == FAILED)
    return FAILED;
  int whence;
  if (read == SUCCEEDED && compare_ignoring_case(token_buffer, "START") == 0)
    whence = SEEK_SET;
  else if (read == SUCCEEDED && compare_ignoring_case(token_buffer, "CURRENT") == 0)
    whence = SEEK_CUR;
  else if (read == SUCCEEDED && compare_ignoring_case(token_buffer, "END") == 0)
    whence = SEEK_END;
  else
    return refuse(mode_message);
  // A seek that fails leaves the position where it was, unreported.
  std::fseek(p->file, offset, whence);
  return SUCCEEDED;
}

int directive_fread(int) {
  file_pointer *p = pointer_operand();
  if (p == nullptr)
    return FAILED;
  const int byte = std::fgetc(p->file);
  if (byte == EOF) {
    report_error(error_type::DIRECTIVE_ERROR, ".FREAD couldn't read a byte from file \"%s\" (%s).\n",
                 p->file_name.c_str(), p->name.c_str());
    return FAILED;
  }
  return define_from_next_token(static_cast<double>(byte), true);
}

void free_file_pointers() {
  while (file_pointers_newest != nullptr)
    unlink_pointer(file_pointers_newest);
}
