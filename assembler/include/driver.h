// Driver and shared services: options, diagnostics, console output,
// temporary files and the exit clean-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shared.h"

// --- Options (set once by the option parser, read everywhere) -------------
inline constexpr int OUTPUT_KIND_OBJECT = 0;
inline constexpr int OUTPUT_KIND_LIBRARY = 1;
inline constexpr int OUTPUT_KIND_UNSET = 2;

// The -v levels: each shows what the ones below it show.
inline constexpr int VERBOSITY_NONE = 0;
inline constexpr int VERBOSITY_DISCARDS = 1;  // -v1: the empty sections phase 3 discards
inline constexpr int VERBOSITY_USAGE = 2;     // -v2: and the usage report after the output
inline constexpr int VERBOSITY_FULL = 100;    // -v: and each phase as it starts, the report in detail

inline constexpr int DEFAULT_CONSOLE_WIDTH = 80;
inline constexpr int DEFAULT_CONSOLE_HEIGHT = 24;

// What the command line asked for, in one record so that a reader of
// `options.quiet` knows where it comes from. The defaults are the state
// before any option is read (`options = {}` restores it). parse_options
// fills it; after that only decide_output_file, .OUTNAME (output_file_name)
// and .INCDIR (include_directories) change it.
struct option_flags {
  int output_kind = OUTPUT_KIND_UNSET;    // what phase 4 writes
  std::string output_file_name;           // -o / -l argument, or derived from the source name
  std::string source_file_name;           // the last argument
  int dry_run = 0;                        // 1: assemble, write no object or library file
  int dependency_rules_wanted = 0;        // -M
  int dependency_phony_targets = 0;       // -MP after -M
  int dependency_fake_missing_files = 0;  // -MG after -M
  // The -MF file; empty: the rules go to dependency_stream. It is made only
  // when the rules are written, whole and at once.
  std::string dependency_file_name;
  int quiet = 0;                                // -q (and -M)
  int verbosity = VERBOSITY_NONE;               // -v, -v1, -v2
  int extra_builtins = 0;                       // -x
  int continue_after_errors = 0;                // -c
  int list_info_wanted = 0;                     // -i
  int retain_empty_sections = 0;                // -k
  int colonless_labels = 1;                     // -w clears
  int default_label_hint = 0;                   // -h makes 2
  int sizeof_definitions_wanted = 1;            // -s clears
  int label_deltas_enabled = 1;                 // -d clears
  int console_pause = 0;                        // -p
  int console_width = DEFAULT_CONSOLE_WIDTH;    // -SX
  int console_height = DEFAULT_CONSOLE_HEIGHT;  // -SY
  // Directory prefixes from -I (and .INCDIR), each ending in "/".
  std::vector<std::string> include_directories;
};
extern option_flags options;

// Run state the driver keeps beside the options.
extern FILE *dependency_stream;         // where the -M rules go without -MF
extern int defining_from_command_line;  // 1 until the driver loads the source (-D definitions)

// The program's entry point; main() only calls this.
int zeb_main(int argc, char **argv);
int add_include_directory(const char *text, int joined);
// The make rules of -M for target: every file the assembly read.
int write_dependency_rules(const char *target);

// The steps of zeb_main that the command line drives, callable on their own.
// argv[0] is the invocation name; keep_going becomes 0 when a -D was rejected.
int parse_options(char **argv, int argc, int *keep_going);
// "NAME" or "NAME=VALUE"; joined = 1 skips a leading "-D".
int _parse_and_add_definition(const char *text, int joined);
// Derives the object name when neither -o nor -l was given and refuses an
// output that would overwrite the source.
int decide_output_file();
void print_usage(const char *invocation_name);
// Every option back to its default (a -MF file is closed).
void reset_options();
void free_options();

// --- Diagnostics ------------------------------------------------------------
enum class error_type {
  NONE = 0,
  LOGIC_ERROR = 1,
  DIRECTIVE_ERROR = 2,
  INPUT_NUMBER = 3,
  INCLUDE_FILE = 4,
  INCBIN_FILE = 5,
  UNFOLD_ALIASES = 6,
  INPUT_ERROR = 7,
  STACK_CALCULATE = 8,
  WARNING = 9,
  ERROR = 10,
  FAIL = 11,
};

// selector 1: standard output; anything else: standard error.
void console_print(int selector, const char *format, ...) __attribute__((format(printf, 2, 3)));
void report_error(error_type type, const char *format, ...) __attribute__((format(printf, 2, 3)));
void print_call_trace();
extern int error_trace_pending;
// Above 0 report_error prints nothing: a guess that is given up if it fails.
extern int reports_muted;
// The -p paging position, kept across calls and shared by both streams.
extern int32_t console_column;
extern int32_t console_line;

// --- Temporary files and clean-up ----------------------------------------
int create_tmp_file(FILE **holder);
int tmp_file_count();
extern FILE *data_stream_file;
void exit_cleanup();
// SIGINT, SIGTERM and SIGHUP remove this run's temporary files (and an output
// file's temporary that is being written) before the process ends with the
// signal's usual status.
void install_signal_cleanup();
// An allocation that cannot be had anywhere ends the run with a message and
// exit code 1 through the exit clean-up (sites with messages of their own
// check their allocations first).
void install_out_of_memory_handler();
// The temporary that an output file is written to until it is renamed into
// place; null when none.
void set_output_temporary(const char *name);
int add_builtin_definitions();
