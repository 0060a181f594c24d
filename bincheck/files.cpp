// Reading whole files: the tests file, the source files of -s and the binaries.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bincheck.h"

namespace {

// The joined sources must stay below this many bytes.
constexpr size_t MERGED_INPUT_LIMIT = 0x7ffffffd;

// Takes over the open file and closes it, so callers must not touch it afterwards; the FAILED
// result lets them report and leave in one return statement.
int file_failure(std::FILE *file, const char *before, const char *name, const char *after) {
  std::fclose(file);
  err_text(before);
  err_text(name);
  err_text(after);
  err_flush();
  return FAILED;
}

}  // namespace

byte_block::~byte_block() { std::free(data); }

void byte_block::swap(byte_block &other) {
  std::swap(data, other.data);
  std::swap(size, other.size);
}

// Closes file on every path, success or failure, and leaves out unchanged unless the whole read
// succeeds.
int read_open_file(std::FILE *file, const char *name, file_role role, byte_block *out) {
  if (std::fseek(file, 0, SEEK_END) != 0)
    return file_failure(file, "Could not seek to end of \"", name, "\".\n");
  long end = std::ftell(file);
  if (end < 0)
    return file_failure(file, "Could not determine size of \"", name, "\".\n");
  if (std::fseek(file, 0, SEEK_SET) != 0)
    return file_failure(file, "Could not seek to start of \"", name, "\".\n");

  size_t size = static_cast<size_t>(end);
  // One byte more than the file is allocated for the terminator; the SIZE_MAX test keeps size + 1
  // from wrapping to 0. An empty file therefore still gets a block of one byte.
  char *data = size < SIZE_MAX ? static_cast<char *>(std::malloc(size + 1)) : nullptr;
  if (data == nullptr) {
    if (role == ROLE_BINARY)
      return file_failure(file, "Error allocating memory for file \"", name, "\".\n");
    return file_failure(file, "Error allocating memory for input.", "", "\n");
  }
  size_t got = std::fread(data, 1, size, file);
  std::fclose(file);
  if (got != size) {
    std::free(data);
    err_text("Could not read all ");
    err_number(static_cast<long long>(size));
    err_text(" bytes of \"");
    err_text(name);
    err_text("\"!");
    err_flush();
    return FAILED;
  }
  data[size] = '\0';
  std::free(out->data);
  out->data = data;
  out->size = size;
  return SUCCEEDED;
}

// A name that opens but cannot be read (a directory) counts as not opened.
std::FILE *open_readable(const char *name) {
  std::FILE *file = std::fopen(name, "rb");
  // Reading one byte exposes a directory that fopen accepted. An empty file also gives EOF but
  // sets no error, so it stays open. The consumed byte does not matter to read_open_file, which
  // seeks back to the start before reading.
  if (file != nullptr && std::fgetc(file) == EOF && std::ferror(file)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

int read_named_file(const char *name, file_role role, byte_block *out) {
  std::FILE *file = open_readable(name);
  if (file == nullptr) {
    err_text("Error opening file \"");
    err_text(name);
    err_text("\".\n");
    err_flush();
    return FAILED;
  }
  return read_open_file(file, name, role, out);
}

int read_input(const char *const *names, int count, bool from_sources, byte_block *out) {
  if (!from_sources || count == 1)
    return read_named_file(names[0], ROLE_INPUT, out);

  byte_block merged;
  for (int i = 0; i < count; i++) {
    byte_block piece;
    if (read_named_file(names[i], ROLE_INPUT, &piece) == FAILED)
      return FAILED;
    size_t separator = i > 0 ? 1 : 0;
    // Testing piece.size first keeps the sum from wrapping, since merged.size is already below the
    // limit. Pieces of 3 and 4 bytes give 3 + 1 + 4 = 8, in a block of 9.
    if (piece.size >= MERGED_INPUT_LIMIT || merged.size + separator + piece.size >= MERGED_INPUT_LIMIT) {
      err_text("Merged input would be too large.\n");
      err_flush();
      return FAILED;
    }
    size_t total = merged.size + separator + piece.size;
    // If realloc fails, merged still owns its old block and its destructor frees it.
    char *grown = static_cast<char *>(std::realloc(merged.data, total + 1));
    if (grown == nullptr) {
      err_text("Error allocating memory for merged input.\n");
      err_flush();
      return FAILED;
    }
    merged.data = grown;
    if (separator)
      merged.data[merged.size] = '\n';
    std::memcpy(merged.data + merged.size + separator, piece.data, piece.size);
    merged.size = total;
    merged.data[total] = '\0';
  }
  // The caller receives the joined block; its former one is freed with merged.
  out->swap(merged);
  return SUCCEEDED;
}
