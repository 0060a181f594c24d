// Placeholder until the object and library writers land: phase 4 already
// calls them, and nothing is written yet. Their owner deletes this file.
#include "backend.h"

int write_object_file() { return SUCCEEDED; }
int write_library_file() { return SUCCEEDED; }
