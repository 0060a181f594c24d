// Phase 1, the line loop, is not built yet: it succeeds at once.
#include "phase1.h"

int phase_1() { return SUCCEEDED; }
