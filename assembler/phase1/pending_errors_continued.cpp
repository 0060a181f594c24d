// Placeholder: the phase 1 line loop owns this flag and takes it over.
#include "phase1.h"

int32_t errors_continued = 0;  // set by phase 1 when -c lets it go on past an error
