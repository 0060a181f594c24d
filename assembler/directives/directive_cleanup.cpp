// What the exit clean-up frees of the directives' tables.
#include "directive_handlers.h"
#include "directives.h"

void free_directive_state() {
  free_sections();
  free_blocks();
  free_namespaces();
  free_memory_map();
  free_directive_table();
  free_macro_records();
  free_repetitions();
}
