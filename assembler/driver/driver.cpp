// Placeholder entry point until the command line is built.
#include "driver.h"

int zeb_main(int, char **) { return 0; }
