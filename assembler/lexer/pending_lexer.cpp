// Placeholder until the lexer lands: the operand results and the naming
// rules that the expression parser calls, doing nothing beyond defaults.
#include "lexer.h"

int32_t number_value = 0;
double number_double = 0;
char label_text[MAX_NAME_LENGTH + 1];
int32_t string_size = 0;
int32_t size_hint = 0;
int32_t size_hint_origin = 0;
int32_t float_results_wanted = 0;
char latest_label_name[MAX_NAME_LENGTH + 1];

void replace_label_placeholder(char *) {}
int expand_macro_arguments_nested(char *, int *, double *) { return SUCCEEDED; }
int substitute_braces(int, char *, int32_t *) { return SUCCEEDED; }
int labels_get_namespace() { return 0; }
int add_namespace_to_a_label(char *, int, int) { return SUCCEEDED; }
int apply_macro_local_prefix(int, char *, int) { return SUCCEEDED; }
int get_macro_argument(int32_t, macro_argument_view *) { return FAILED; }
int process_escapes(char *, int32_t *) { return SUCCEEDED; }
