// Phase 1 core: the line loop, the definitions table, the CP1610 encoder and
// the macro call stack.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "defines.h"
#include "hashmap.h"

int phase_1();
// Set when -c let phase 1 go on past an error; phase 4 then fails at its end.
extern int32_t errors_continued;

// --- Definitions table ------------------------------------------------------
extern hash_map *definitions_map;
extern std::vector<std::string> export_list;

int add_a_new_definition(const char *name, const char *text, int kind, int text_length, double value);
int redefine_definition(const char *name, const char *text, int kind, int text_length, double value);
int delete_definition(const char *name);
definition *find_definition(const char *name);
int is_reserved_label(const char *name);
int is_reserved_definition_name(const char *name);
int add_to_export_list(const char *name);
char *duplicate_string(const char *text, int length);
void free_definitions();

// --- Macro call stack ---------------------------------------------------------
// One entry per macro call (or include) in progress, newest last.
struct call_stack_entry {
  std::string file_name;
  int32_t line;
  std::string macro_name;  // the macro that contained the call site, or empty
};
extern std::vector<call_stack_entry> call_stack;
// The innermost macro being expanded, or null outside macros.
const char *active_macro_name();
// Above 0 while a token comes from a macro body (macro arguments expand then).
extern int32_t macro_depth;

// --- Label sizes --------------------------------------------------------------
// The size of a named RAM section field, for the linker.
struct label_sizeof_record {
  std::string name;
  int32_t size = 0;
};
// Oldest first, as define_label_sizeof appends them; the output files list
// them newest first.
extern std::vector<label_sizeof_record> label_sizeof_list;
