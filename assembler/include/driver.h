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

extern int output_kind;
extern std::string output_file_name;
extern std::string source_file_name;
extern int dry_run;
extern int dependency_rules_wanted;
extern int dependency_phony_targets;
extern int dependency_fake_missing_files;
extern FILE *dependency_stream;
extern int quiet;
extern int verbosity;
extern int extra_builtins;
extern int continue_after_errors;
extern int list_info_wanted;
extern int retain_empty_sections;
extern int colonless_labels;
extern int default_label_hint;
extern int sizeof_definitions_wanted;
extern int label_deltas_enabled;
extern int console_pause;
extern int console_width;
extern int console_height;
extern int defining_from_command_line;
// Directory prefixes from -I (and .INCDIR), each ending in "/".
extern std::vector<std::string> include_directories;

// The program's entry point; main() only calls this.
int zeb_main(int argc, char **argv);
int add_include_directory(const char *text, int joined);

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

// --- Temporary files and clean-up ----------------------------------------
int create_tmp_file(FILE **holder);
void exit_cleanup();
int add_builtin_definitions();
