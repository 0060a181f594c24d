// Placeholder until the command line is built: the -h option's global. The
// driver deletes this file when its option parser lands.
#include "driver.h"

int default_label_hint = 0;  // -h makes it 2
