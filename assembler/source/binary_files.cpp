// The binary files that .INCBIN brings in, read whole once and kept for
// phase 4, and the names of the other files the assembly read, which the
// dependency rules list after the sources.
#include <cstdio>
#include <new>

#include "driver.h"
#include "source.h"

std::vector<incbin_record> incbin_files;        // by binary id; appended by load_binary_file only
std::vector<std::string> stringmap_file_names;  // .STRINGMAPTABLE appends
std::vector<std::string> fopen_file_names;      // .FOPEN appends
std::string background_file_name;               // set by .BACKGROUND

namespace {

// The whole file into record.data; the file is closed either way.
int read_whole_file(FILE *file, incbin_record &record) {
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    report_error(error_type::INCLUDE_FILE, "Could not read all %d bytes of \"%s\"!\n", 0, record.name.c_str());
    return FAILED;
  }
  // Sizes and offsets in the stream are int32.
  if (size > INT32_MAX) {
    std::fclose(file);
    report_error(error_type::INCBIN_FILE, "Out of memory while allocating data structure for \"%s\".\n",
                 record.name.c_str());
    return FAILED;
  }
  const size_t wanted = static_cast<size_t>(size);
  uint8_t *bytes = new (std::nothrow) uint8_t[wanted > 0 ? wanted : 1];
  if (bytes == nullptr) {
    std::fclose(file);
    report_error(error_type::INCBIN_FILE, "Out of memory while allocating data structure for \"%s\".\n",
                 record.name.c_str());
    return FAILED;
  }
  const size_t got = wanted > 0 ? std::fread(bytes, 1, wanted, file) : 0;
  std::fclose(file);
  if (got != wanted) {
    delete[] bytes;
    report_error(error_type::INCLUDE_FILE, "Could not read all %d bytes of \"%s\"!\n", static_cast<int32_t>(size),
                 record.name.c_str());
    return FAILED;
  }
  record.data.assign(bytes, bytes + wanted);
  delete[] bytes;
  return SUCCEEDED;
}

}  // namespace

int load_binary_file(const char *name, int use_name_as_is, int32_t *binary_id) {
  *binary_id = -1;
  FILE *file = nullptr;
  if (find_file(name, &file, use_name_as_is, "rb") == FAILED)
    return FAILED;
  for (size_t i = 0; i < incbin_files.size(); i++) {
    if (incbin_files[i].name == full_name) {
      std::fclose(file);
      *binary_id = static_cast<int32_t>(i);
      return SUCCEEDED;
    }
  }
  incbin_record record;
  record.name = full_name;
  if (find_file_faked != 0) {
    // An empty stand-in: its bytes are made when a read asks for them.
    std::fclose(file);
    record.faked = 1;
  } else if (read_whole_file(file, record) == FAILED) {
    return FAILED;
  }
  incbin_files.push_back(std::move(record));
  *binary_id = static_cast<int32_t>(incbin_files.size() - 1);
  return SUCCEEDED;
}

void free_binary_files() {
  incbin_files.clear();
  incbin_files.shrink_to_fit();
  stringmap_file_names.clear();
  fopen_file_names.clear();
  background_file_name.clear();
}
