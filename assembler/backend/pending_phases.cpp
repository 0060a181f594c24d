// Placeholder: the list-file collector is not built yet; it succeeds without
// doing anything, so that the driver already runs the phases in their order.
#include "backend.h"

int listfile_collect() { return SUCCEEDED; }
