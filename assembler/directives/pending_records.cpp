// Placeholder: the .IF handlers that fill this are being built elsewhere;
// their owner takes this global over and deletes this file.
#include "directives.h"

int32_t if_depth = 0;  // .IF levels open; the conditional directives change it
