// Phases 2 to 4 are not built yet: each succeeds without doing anything, so
// that the driver already runs the whole sequence in its final order.
#include "backend.h"
#include "phase1.h"

int phase_2() { return SUCCEEDED; }
int internal_phase_1() { return SUCCEEDED; }
int listfile_collect() { return SUCCEEDED; }
// An error that -c let phase 1 go past still fails the run, without output.
int internal_phase_2() { return errors_continued ? FAILED : SUCCEEDED; }
