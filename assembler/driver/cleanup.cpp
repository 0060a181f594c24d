// Temporary files, the exit clean-up that runs on every way out, and the
// built-in definitions of -x.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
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

// The same names for the signal handler, which may only read plain memory:
// heap copies made before a name is counted, never moved while the run lasts.
char *signal_tmp_names[MAX_TMP_FILES];
volatile sig_atomic_t signal_tmp_count = 0;
char *volatile signal_output_temporary = nullptr;

// TMPDIR when it names a directory that we may create files in, otherwise
// the system's temporary directory (as other Unix tools do).
std::string tmp_directory() {
  const char *dir = getenv("TMPDIR");
  struct stat info;
  if (dir != nullptr && dir[0] != '\0' && stat(dir, &info) == 0 && S_ISDIR(info.st_mode) &&
      access(dir, W_OK | X_OK) == 0)
    return dir;
  return "/tmp";
}

void remove_temporaries_on_signal(int signal_number) {
  for (sig_atomic_t i = 0; i < signal_tmp_count; i++)
    unlink(signal_tmp_names[i]);
  if (signal_output_temporary != nullptr)
    unlink(signal_output_temporary);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void forget_signal_names() {
  signal_tmp_count = 0;
  for (char *&name : signal_tmp_names) {
    free(name);
    name = nullptr;
  }
  char *output = signal_output_temporary;
  signal_output_temporary = nullptr;
  free(output);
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
  char *copy = strdup(name.c_str());
  if (copy != nullptr) {
    signal_tmp_names[signal_tmp_count] = copy;
    signal_tmp_count = signal_tmp_count + 1;
  }
  tmp_file_names.push_back(std::move(name));
  *holder = file;
  return SUCCEEDED;
}

int tmp_file_count() { return static_cast<int>(tmp_file_names.size()); }

void install_signal_cleanup() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = remove_temporaries_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

namespace {

[[noreturn]] void report_out_of_memory() {
  // No allocation from here on: the message is a fixed text.
  static const char message[] = "MAIN: Out of memory.\n";
  fflush(stdout);
  fwrite(message, 1, sizeof(message) - 1, stderr);
  fflush(stderr);
  exit(1);
}

}  // namespace

void install_out_of_memory_handler() { std::set_new_handler(report_out_of_memory); }

void set_output_temporary(const char *name) {
  char *copy = name != nullptr ? strdup(name) : nullptr;
  char *old = signal_output_temporary;
  signal_output_temporary = copy;
  free(old);
}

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
  // An output file's temporary that is still named was never committed
  // (the run ended while the file was being built).
  if (signal_output_temporary != nullptr)
    unlink(signal_output_temporary);
  forget_signal_names();

  free_macro_runtime();
  free_source_tables();
  free_definitions();
  free_user_functions();  // before the stacks: a function frees its body stack
  free_label_sizes();
  free_stacks();
  free_data_stream_parser();
  free_options();
  free_backend_tables();
  map_destroy(global_labels_map);
  global_labels_map = nullptr;
  free_directive_state();
  map_destroy(namespaces_map);
  namespaces_map = nullptr;
  free_item_strings();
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
