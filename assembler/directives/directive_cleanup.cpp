// What the exit clean-up frees of the directives' tables.
#include "directive_handlers.h"
#include "directives.h"

void free_directive_state() {
  free_sections();
  free_structures();
  free_blocks();
  free_arrays();
  free_assertions();
  reset_enumid();
  free_namespaces();
  free_memory_map();
  free_file_pointers();
  free_string_maps();
  free_macro_records();
  free_repetitions();
  reset_conditionals();
}
