// Temporary files, the exit clean-up that runs on every way out, and the
// built-in definitions of -x.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

FILE *data_stream_file = nullptr;  // the data stream's temporary file; the driver opens it, exit_cleanup closes it

namespace {

constexpr size_t MAX_TMP_FILES = 256;

// Every temporary file created in this run, in creation order; exit_cleanup removes them.
std::vector<std::string> tmp_file_names;

std::string tmp_directory() {
  const char *dir = getenv("TMPDIR");
  if (dir == nullptr || dir[0] == '\0')
    return "/tmp";
  return dir;
}

}  // namespace

int create_tmp_file(FILE **holder) {
  *holder = nullptr;
  if (tmp_file_names.size() >= MAX_TMP_FILES) {
    console_print(0, "CREATE_TMP_FILE: Maximum number of tmpfiles (256) reached.\n");
    return FAILED;
  }
  // mkstemp makes the unique name and the file in one step, so no other
  // process can take the name in between.
  std::string name = tmp_directory() + "/zebXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) {
    console_print(0, "CREATE_TMP_FILE: Error creating a tmp filename.\n");
    return FAILED;
  }
  FILE *file = fdopen(fd, "wb+");
  if (file == nullptr) {
    close(fd);
    remove(name.c_str());
    console_print(0, "CREATE_TMP_FILE: Error creating a tmp file.\n");
    return FAILED;
  }
  tmp_file_names.push_back(std::move(name));
  *holder = file;
  return SUCCEEDED;
}

int tmp_file_count() { return static_cast<int>(tmp_file_names.size()); }

void exit_cleanup() {
  if (error_trace_pending) {
    print_call_trace();
    error_trace_pending = 0;
  }
  if (data_stream_file != nullptr) {
    fclose(data_stream_file);
    data_stream_file = nullptr;
  }
  for (const std::string &name : tmp_file_names)
    remove(name.c_str());
  tmp_file_names.clear();

  free_macro_runtime();
  free_source_tables();
  free_definitions();
  free_stacks();
  free_data_stream_parser();
  free_options();
  free_backend_tables();
  map_destroy(global_labels_map);
  global_labels_map = nullptr;
  free_directive_state();
  map_destroy(namespaces_map);
  namespaces_map = nullptr;
}

int add_builtin_definitions() {
  time_t now = time(nullptr);
  char text[64];
  // The 24-character calendar form, without the line break.
  const tm *local = localtime(&now);
  size_t length = local != nullptr ? strftime(text, sizeof(text), "%a %b %e %H:%M:%S %Y", local) : 0;
  if (length == 0)
    return FAILED;
  const int time_length = static_cast<int>(length);
  if (add_a_new_definition("ZEB_TIME", text, DEFINITION_KIND_STRING, time_length, 0) == FAILED ||
      add_a_new_definition("zeb_time", text, DEFINITION_KIND_STRING, time_length, 0) == FAILED ||
      add_a_new_definition("ZEB_VERSION", "10.8", DEFINITION_KIND_STRING, 4, 0) == FAILED ||
      add_a_new_definition("zeb_version", "10.8", DEFINITION_KIND_STRING, 4, 0) == FAILED)
    return FAILED;
  return SUCCEEDED;
}
