// Finding a file through the include directories, the .INCDIR directory and
// the current directory; with -MG an empty temporary file stands in for a
// file that is nowhere to be found.
#include <filesystem>
#include <system_error>

#include "driver.h"
#include "source.h"

std::string incdir_directory;  // set by .INCDIR; "" when none
std::string latest_directory;  // set by find_file when a prefix found the file
std::string full_name;         // set by find_file to the name it opened
int32_t find_file_faked = 0;   // set by find_file: its last file was a -MG stand-in

namespace {

// A directory opens like a file on some systems but cannot be read: it is
// passed over as if it were not there.
FILE *try_open(const std::string &name, const char *mode) {
  std::error_code error;
  if (std::filesystem::is_directory(name, error))
    return nullptr;
  return std::fopen(name.c_str(), mode);
}

void remember_latest_directory(const std::string &name) {
  if (name.size() >= static_cast<size_t>(MAX_NAME_LENGTH))
    return;
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
    latest_directory.assign(name, 0, slash + 1);
}

}  // namespace

int find_file(const char *name, FILE **file, int use_name_as_is, const char *mode) {
  *file = nullptr;
  find_file_faked = 0;
  if (use_name_as_is != 0) {
    full_name = name;
    *file = try_open(full_name, mode);
  } else {
    for (const std::string &directory : options.include_directories) {
      full_name = directory;
      full_name += name;
      *file = try_open(full_name, mode);
      if (*file != nullptr) {
        remember_latest_directory(full_name);
        return SUCCEEDED;
      }
    }
    if (!incdir_directory.empty()) {
      full_name = incdir_directory;
      full_name += name;
      *file = try_open(full_name, mode);
      if (*file != nullptr) {
        remember_latest_directory(full_name);
        return SUCCEEDED;
      }
    }
    full_name = name;
    *file = try_open(full_name, mode);
  }
  if (*file != nullptr)
    return SUCCEEDED;

  if (options.dependency_fake_missing_files != 0) {
    // The dependency rules list the file under the name it was asked for.
    full_name = name;
    if (create_tmp_file(file) == FAILED || *file == nullptr) {
      *file = nullptr;
      report_error(error_type::INCLUDE_FILE, "Error creating a tmp file for \"%s\"!\n", name);
      return FAILED;
    }
    find_file_faked = 1;
    return SUCCEEDED;
  }

  if (!active_files.empty())
    console_print(0, "%s:%d: ", get_file_name(active_files.back().file_id), active_files.back().line);
  console_print(0, "FIND_FILE: Could not open \"%s\", searched in the following directories:\n", name);
  for (const std::string &directory : options.include_directories)
    console_print(0, "%s\n", directory.c_str());
  if (!incdir_directory.empty())
    console_print(0, "%s\n", incdir_directory.c_str());
  console_print(0, "./ (current directory)\n");
  return FAILED;
}
