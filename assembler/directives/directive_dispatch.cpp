// The directive dispatcher. Interim: only the loader's internal file markers; the full directive table replaces this.
#include <cstring>

#include "directives.h"
#include "lexer.h"
#include "source.h"

int dispatch_directive() {
  if (std::strcmp(directive_name, "CHANGEFILE") == 0)
    return process_changefile_marker();
  if (std::strcmp(directive_name, "E") == 0)
    return process_end_file_marker();
  return NOT_A_DIRECTIVE;
}
