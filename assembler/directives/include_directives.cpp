// .INCDIR, .INCLUDE (and its spellings) and .INCBIN: the directives that
// bring other files into the assembly.
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// A file that includes itself would otherwise splice copies until memory
// is gone.
constexpr int32_t MAX_NESTED_INCLUDES = 256;

const char NAME_TOO_LONG[] =
    "The accumulated file name length >= MAX_NAME_LENGTH. Increase its size in shared.h and recompile ZEB.\n";

int refuse(error_type type, const char *message) {
  report_error(type, "%s", message);
  return FAILED;
}

// One operand read as a plain string or name: no calculation, no escapes.
int read_plain_operand() {
  mode_switch calculations(&input_number_expects_calculations, 0);
  mode_switch escapes(&input_number_process_escapes, 0);
  return input_number();
}

void slashes_for_backslashes(std::string &name) {
  for (char &c : name)
    if (c == '\\')
      c = '/';
}

// The directory part of a name, up to and including its last "/" or "\".
std::string directory_part(const char *name) {
  const char *slash = nullptr;
  for (const char *c = name; *c != '\0'; c++)
    if (*c == '/' || *c == '\\')
      slash = c;
  return slash == nullptr ? std::string() : std::string(name, static_cast<size_t>(slash - name + 1));
}

// 1 when the next word is one of the words (the line has not ended).
int next_is_one_of(const char *const *words) {
  if (at_end_of_line())
    return 0;
  for (const char *const *word = words; *word != nullptr; word++)
    if (compare_next_symbol(*word))
      return 1;
  return 0;
}

// LATESTDIR and RELATIVEDIR put a directory in front of the name, which is
// then opened as it is; the prefixed name must still fit.
constexpr int PREFIX_NONE = 0;
constexpr int PREFIX_LATEST = 1;
constexpr int PREFIX_RELATIVE = 2;

int apply_directory_prefix(int prefix, std::string &name, int *use_name_as_is) {
  if (prefix == PREFIX_NONE)
    return SUCCEEDED;
  if (prefix == PREFIX_LATEST) {
    name.insert(0, latest_directory);
  } else {
    const char *current = active_files.empty() ? "" : get_file_name(active_files.back().file_id);
    name.insert(0, directory_part(current));
  }
  slashes_for_backslashes(name);
  *use_name_as_is = 1;
  if (name.size() > static_cast<size_t>(MAX_NAME_LENGTH))
    return refuse(error_type::DIRECTIVE_ERROR, NAME_TOO_LONG);
  return SUCCEEDED;
}

// --- .INCLUDE --------------------------------------------------------------------

const char *const INCLUDE_OPTIONS[] = {"NAMESPACE", "ONCE", "ISOLATED", "LATESTDIR", "RELATIVEDIR", nullptr};

// Where the "C" of the directive's own "INC" stands: the nearest "INC" (any
// case) that ends at or before the end of the directive's token; -1 when
// there is none within a token's length.
int32_t find_directive_c(int32_t token_end) {
  const int32_t lowest = token_end - static_cast<int32_t>(sizeof(token_buffer));
  for (int32_t i = token_end - 3; i >= 0 && i >= lowest; i--) {
    char a = source_text[i];
    char b = source_text[i + 1];
    char c = source_text[i + 2];
    if ((a == 'I' || a == 'i') && (b == 'N' || b == 'n') && (c == 'C' || c == 'c'))
      return i + 2;
  }
  return -1;
}

// The name is every string or name up to the line end or an option word.
int read_include_name(std::string &name) {
  name.clear();
  bool any = false;
  while (!at_end_of_line() && !next_is_one_of(INCLUDE_OPTIONS)) {
    const int read = read_plain_operand();
    if (read == FAILED)
      return FAILED;
    if (read != NUMBER_STRING && read != NUMBER_LABEL)
      return refuse(error_type::DIRECTIVE_ERROR, ".INCLUDE needs a file name string.\n");
    name += label_text;
    if (name.size() > static_cast<size_t>(MAX_NAME_LENGTH))
      return refuse(error_type::DIRECTIVE_ERROR, NAME_TOO_LONG);
    any = true;
  }
  if (!any)
    return refuse(error_type::DIRECTIVE_ERROR, ".INCLUDE needs a file name string.\n");
  slashes_for_backslashes(name);
  return SUCCEEDED;
}

struct include_request {
  std::string name;
  std::string name_space;
  bool namespace_given = false;
  bool once = false;
  bool isolated = false;
  int prefix = PREFIX_NONE;
};

int read_include_options(include_request &request) {
  while (next_is_one_of(INCLUDE_OPTIONS)) {
    if (compare_next_symbol("NAMESPACE")) {
      skip_next_token();
      if (at_end_of_line())
        return refuse(error_type::DIRECTIVE_ERROR, "Namespace string is missing.\n");
      const int read = read_plain_operand();
      if (read == FAILED)
        return FAILED;
      if (read != NUMBER_STRING && read != NUMBER_LABEL)
        return refuse(error_type::DIRECTIVE_ERROR, "Namespace string is missing.\n");
      if (std::strchr(label_text, '.') != nullptr) {
        report_error(error_type::DIRECTIVE_ERROR, "Namespace (here \"%s\") cannot contain a dot.\n", label_text);
        return FAILED;
      }
      request.name_space = label_text;
      request.namespace_given = true;
      continue;
    }
    if (compare_next_symbol("ONCE"))
      request.once = true;
    else if (compare_next_symbol("ISOLATED"))
      request.isolated = true;
    else if (compare_next_symbol("LATESTDIR"))
      request.prefix = PREFIX_LATEST;
    else
      request.prefix = PREFIX_RELATIVE;
    skip_next_token();
  }
  return SUCCEEDED;
}

}  // namespace

int directive_incdir(int) {
  const int read = read_plain_operand();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(error_type::DIRECTIVE_ERROR, ".INCDIR needs a directory string.\n");
  std::string directory = label_text;
  if (directory.empty()) {
    incdir_directory.clear();
    return SUCCEEDED;
  }
  slashes_for_backslashes(directory);
  if (directory.back() != '/')
    directory.push_back('/');
  incdir_directory = std::move(directory);
  return SUCCEEDED;
}

int directive_include(int mode) {
  const bool real = mode == INCLUDE_MODE_INCLUDE;
  const int32_t token_end = source_cursor;

  include_request request;
  if (read_include_name(request.name) == FAILED || read_include_options(request) == FAILED)
    return FAILED;
  // What ONCE turned into a skipped directive only reads its operands.
  if (!real)
    return SUCCEEDED;

  int use_name_as_is = 0;
  if (apply_directory_prefix(request.prefix, request.name, &use_name_as_is) == FAILED)
    return FAILED;
  // "ns.x" names carry their namespace already once ns is known.
  if (request.namespace_given && remember_known_namespace(request.name_space.c_str()) == FAILED) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of memory while remembering namespace \"%s\".\n",
                 request.name_space.c_str());
    return FAILED;
  }
  // Inside an isolated include the file's namespace goes on to what it includes.
  if (!request.namespace_given && include_isolation_level > 0 && !active_files.empty())
    request.name_space = active_files.back().name_space;
  if (open_file_depth > MAX_NESTED_INCLUDES) {
    report_error(error_type::INCLUDE_FILE,
                 "Includes are nested more than %d levels deep at \"%s\" (does a file include itself?).\n",
                 MAX_NESTED_INCLUDES, request.name.c_str());
    return FAILED;
  }
  if (request.isolated && include_isolation_level == 0)
    include_isolation_level = 1;

  // The piece goes in at the cursor, which stands on the line break that
  // ends this line, so the start marker is what is read next.
  const int32_t position = source_cursor;
  int32_t inserted = 0;
  // Outside macros and repetitions the text read so far is not read again
  // (macro bodies are kept apart); ONCE still marks this line afterwards.
  const int reuse = !request.once && macro_depth == 0 && !repetition_running();
  if (include_file(request.name.c_str(), &inserted, request.name_space.c_str(), use_name_as_is, reuse) == FAILED)
    return FAILED;
  shift_running_positions(position, inserted);
  // A second pass over this text (a repetition, a macro body) reads
  // ".INdLUDE" and includes nothing.
  if (request.once) {
    const int32_t directive_c = find_directive_c(token_end);
    if (directive_c >= 0)
      source_text[directive_c] = 'd';
  }
  return SUCCEEDED;
}

// --- .INCBIN ---------------------------------------------------------------------

namespace {

const char *const INCBIN_OPTIONS[] = {"SKIP",       "READ",   "SWAP",      "FSIZE",       "FREADSIZE",
                                      "FILTERSIZE", "FILTER", "LATESTDIR", "RELATIVEDIR", nullptr};

struct incbin_request {
  std::string name;
  int32_t skip = 0;
  int32_t read = 0;  // 0: to the end of the file
  int32_t filter_size = 1;
  bool swap = false;
  std::string fsize_name;
  std::string freadsize_name;
  macro_record *filter = nullptr;  // the macro that FILTER names
  int prefix = PREFIX_NONE;
};

int read_plain_name(std::string &name) {
  if (get_next_plain_string() == FAILED)
    return FAILED;
  name = label_text;
  return SUCCEEDED;
}

int read_incbin_option(incbin_request &request) {
  if (compare_next_symbol("SKIP")) {
    skip_next_token();
    if (read_integer_operand(&request.skip, ".INCBIN needs the amount of skipped bytes.\n") == FAILED)
      return FAILED;
    if (request.skip < 0)
      return refuse(error_type::DIRECTIVE_ERROR,
                    ".INCBIN SKIP must be positive or zero, a negative value doesn't make sense.\n");
    return SUCCEEDED;
  }
  if (compare_next_symbol("READ")) {
    skip_next_token();
    if (read_integer_operand(&request.read, ".INCBIN needs the amount of bytes for reading.\n") == FAILED)
      return FAILED;
    if (request.read == 0)
      return refuse(error_type::DIRECTIVE_ERROR, "READ must be positive or negative, 0 doesn't make sense.\n");
    return SUCCEEDED;
  }
  if (compare_next_symbol("FILTERSIZE")) {
    skip_next_token();
    if (read_integer_operand(&request.filter_size, ".INCBIN needs the amount of bytes for FILTERSIZE.\n") == FAILED)
      return FAILED;
    if (request.filter_size < 1 || request.filter_size > 4)
      return refuse(error_type::DIRECTIVE_ERROR, "FILTERSIZE must be 1, 2, 3 or 4.\n");
    return SUCCEEDED;
  }
  if (compare_next_symbol("SWAP")) {
    skip_next_token();
    request.swap = true;
    return SUCCEEDED;
  }
  if (compare_next_symbol("FSIZE")) {
    skip_next_token();
    return read_plain_name(request.fsize_name);
  }
  if (compare_next_symbol("FREADSIZE")) {
    skip_next_token();
    return read_plain_name(request.freadsize_name);
  }
  if (compare_next_symbol("FILTER")) {
    skip_next_token();
    std::string name;
    if (read_plain_name(name) == FAILED)
      return FAILED;
    // Inside an isolated include the name read has its namespace already.
    if (find_macro(name.c_str(), include_isolation_level == 0 ? 1 : 0, &request.filter) == FAILED)
      return FAILED;
    if (request.filter == nullptr) {
      report_error(error_type::INCBIN_FILE, "No MACRO \"%s\" defined.\n", name.c_str());
      return FAILED;
    }
    return SUCCEEDED;
  }
  request.prefix = compare_next_symbol("LATESTDIR") ? PREFIX_LATEST : PREFIX_RELATIVE;
  skip_next_token();
  return SUCCEEDED;
}

// The bytes of -MG stand-ins that grew since a filter began reading them.
std::vector<std::vector<uint8_t>> retired_stand_in_bytes;

int define_size(const std::string &name, int32_t size) {
  if (name.empty())
    return SUCCEEDED;
  return add_a_new_definition(name.c_str(), nullptr, DEFINITION_KIND_VALUE, 0, size);
}

}  // namespace

int directive_incbin(int) {
  incbin_request request;
  const int read = read_plain_operand();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(error_type::DIRECTIVE_ERROR, ".INCBIN needs a file name string.\n");
  request.name = label_text;
  slashes_for_backslashes(request.name);
  while (next_is_one_of(INCBIN_OPTIONS))
    if (read_incbin_option(request) == FAILED)
      return FAILED;

  int use_name_as_is = 0;
  if (apply_directory_prefix(request.prefix, request.name, &use_name_as_is) == FAILED)
    return FAILED;
  int32_t binary_id = -1;
  if (load_binary_file(request.name.c_str(), use_name_as_is, &binary_id) == FAILED)
    return FAILED;
  incbin_record &file = incbin_files[static_cast<size_t>(binary_id)];
  const char *shown = file.name.c_str();

  // A -MG stand-in holds zero bytes enough for what is asked of it.
  if (file.faked != 0 && request.read > 0) {
    const int64_t wanted = static_cast<int64_t>(request.skip) + request.read;
    if (wanted > INT32_MAX) {
      report_error(error_type::INCBIN_FILE, "Out of memory while allocating data structure for \"%s\".\n", shown);
      return FAILED;
    }
    // A filter of the same stand-in may still be reading its old bytes:
    // those are kept to the end of the run.
    if (static_cast<size_t>(wanted) > file.data.size()) {
      std::vector<uint8_t> grown(static_cast<size_t>(wanted), 0);
      retired_stand_in_bytes.push_back(std::move(file.data));
      file.data = std::move(grown);
    }
  }
  const int32_t size = static_cast<int32_t>(file.data.size());
  if (file.faked == 0 && request.skip >= size) {
    report_error(error_type::INCBIN_FILE, "SKIP value (%d) is more than the size (%d) of file \"%s\".\n", request.skip,
                 size, shown);
    return FAILED;
  }
  if (define_size(request.fsize_name, size) == FAILED)
    return FAILED;

  int64_t read_size = request.read > 0 ? request.read : static_cast<int64_t>(size) - request.skip + request.read;
  if (read_size < 1) {
    report_error(error_type::INCBIN_FILE,
                 "Nothing to read from file \"%s\": SKIP %d and READ leave %d bytes (at least 1 is needed).\n", shown,
                 request.skip, static_cast<int32_t>(read_size));
    return FAILED;
  }
  const int64_t beyond = static_cast<int64_t>(request.skip) + read_size - size;
  if (beyond > 0) {
    report_error(error_type::INCBIN_FILE, "Overreading file \"%s\" by %d bytes.\n", shown,
                 static_cast<int32_t>(beyond));
    return FAILED;
  }
  const int32_t length = static_cast<int32_t>(read_size);
  // Phase 4 swaps byte pairs, so without a filter the length must be even
  // whatever FILTERSIZE says; a filter swaps within each chunk.
  const int32_t swap_unit = request.filter != nullptr ? request.filter_size : 1;
  if (request.swap && swap_unit == 1 && length % 2 != 0) {
    report_error(error_type::INCBIN_FILE, "The read size of file \"%s\" is odd (%d). Cannot perform SWAP.\n", shown,
                 length);
    return FAILED;
  }
  if (request.swap && swap_unit > 1 && length % swap_unit != 0) {
    report_error(error_type::INCBIN_FILE,
                 "Processing %d bytes at a time from file \"%s\" but it's not divisible by the FILTERSIZE %d. Cannot "
                 "perform SWAP.\n",
                 length, shown, swap_unit);
    return FAILED;
  }
  if (request.filter_size > 1 && length % request.filter_size != 0) {
    report_error(error_type::INCBIN_FILE,
                 "The FILTERSIZE is %d, but the number of bytes we are going to read is not divisible by it.\n",
                 request.filter_size);
    return FAILED;
  }
  if (define_size(request.freadsize_name, length) == FAILED)
    return FAILED;

  if (request.filter != nullptr) {
    // The macro runs once per chunk; the runtime frees the record.
    incbin_filter_data *data = new (std::nothrow) incbin_filter_data;
    if (data == nullptr)
      return refuse(error_type::INCBIN_FILE, "Out of memory error while starting to filter the .INCBINed data.\n");
    data->bytes = file.data.data();
    data->position = request.skip;
    data->remaining = length;
    data->filter_size = request.filter_size;
    data->swap = request.swap ? 1 : 0;
    return run_incbin_filter(request.filter, data, 1);
  }

  int32_t file_id = 0;
  int32_t line = 0;
  current_source_position(&file_id, &line);
  stream_command(stream_op::LINE, line);
  stream_command4(stream_op::INCBIN, binary_id, request.swap ? 1 : 0, request.skip, length);
  return SUCCEEDED;
}
