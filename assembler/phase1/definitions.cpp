// Placeholder until the definitions table is built: nothing is ever defined.
#include "phase1.h"

hash_map *definitions_map = nullptr;
std::vector<std::string> export_list;

int add_a_new_definition(const char *, const char *, int, int, double) { return FAILED; }
int redefine_definition(const char *, const char *, int, int, double) { return FAILED; }
int delete_definition(const char *) { return 0; }
definition *find_definition(const char *) { return nullptr; }
int is_reserved_label(const char *) { return 0; }
int is_reserved_definition_name(const char *) { return 0; }
int add_to_export_list(const char *) { return FAILED; }
char *duplicate_string(const char *, int) { return nullptr; }
void free_definitions() {}
