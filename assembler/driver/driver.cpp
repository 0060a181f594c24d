// The assembler's entry point: start-up, the command line, and the phases in
// their fixed order. The first failing step ends the run with exit code 1.
#include <cstdlib>
#include <ctime>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

namespace {

// The exit cleanup is registered before the maps are created, so a run that stops because one of
// them is null still passes through it.
int start_up() {
  atexit(exit_cleanup);
  install_signal_cleanup();
  install_out_of_memory_handler();
  random_seed(static_cast<uint32_t>(time(nullptr)));
  options.include_directories.clear();
  definitions_map = map_create();
  global_labels_map = map_create();
  namespaces_map = map_create();
  if (definitions_map == nullptr || global_labels_map == nullptr || namespaces_map == nullptr) {
    console_print(0, "MAIN: Out of memory error while allocating global buffers.\n");
    return FAILED;
  }
  dependency_stream = stdout;
  return SUCCEEDED;
}

int assemble() {
  int32_t inserted_size = 0;
  if (include_file(options.source_file_name.c_str(), &inserted_size, nullptr, 0) == FAILED)
    return FAILED;
  phase_1_running = 1;
  int result = phase_1();
  // Label addresses come from phase 3 from now on.
  phase_1_running = 0;
  // Both flags are cleared before the result is tested, so they are reset after a failed phase 1
  // as well.
  allow_label_address_lookup = 0;
  if (result == FAILED)
    return FAILED;
  if (phase_2() == FAILED)
    return FAILED;
  release_source_text();
  release_unneeded_phase1_labels();
  release_item_string_table();
  if (internal_phase_1() == FAILED)
    return FAILED;
  if (options.list_info_wanted && listfile_collect() == FAILED)
    return FAILED;
  return internal_phase_2();
}

}  // namespace

int zeb_main(int argc, char **argv) {
  if (start_up() == FAILED)
    return 1;

  // parse_options clears keep_going only when a -D definition is refused: that run ends with 1 and
  // no usage text. Other unusable command lines, including one without arguments, print the usage
  // and end with 0.
  int keep_going = 1;
  int usable = argc > 1 ? parse_options(argv, argc, &keep_going) : 0;
  if (!usable) {
    if (!keep_going)
      return 1;
    print_usage(argc > 0 ? argv[0] : "zeb-cp1610");
    return 0;
  }
  if (decide_output_file() == FAILED)
    return 1;
  if (create_tmp_file(&data_stream_file) == FAILED)
    return 1;
  if (options.extra_builtins)
    add_builtin_definitions();
  // Stays set until here because the -D values and the extra built-in definitions are both added
  // while it is 1.
  defining_from_command_line = 0;

  return assemble() == SUCCEEDED ? 0 : 1;
}
