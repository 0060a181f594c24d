// Phase 2: the source must have closed what it opened.
#include "backend.h"
#include "directives.h"
#include "driver.h"

// Stops at the first thing the source left open or undefined, in a fixed order, and clears the
// shared message text only once all three checks have passed.
int phase_2() {
  if (options.verbosity >= VERBOSITY_FULL)
    console_print(1, "Directive checks...\n");
  if (if_depth != 0) {
    console_print(0, "PHASE_2: %x x .ENDIFs are missing.\n", static_cast<unsigned>(if_depth));
    return FAILED;
  }
  if (section_open && sections_last != nullptr) {
    console_print(0, "PHASE_2: %s The section \"%s\" was not closed.\n",
                  "INCLUDE_DIRECTIVES:", sections_last->name.c_str());
    return FAILED;
  }
  // A library passes without ROM banks; the other output kinds need them.
  if (options.output_kind != OUTPUT_KIND_LIBRARY && !rom_banks_defined) {
    console_print(0, "PHASE_2: %s ROMBANKS/ROMBANKMAP wasn't defined.\n", "INCLUDE_DIRECTIVES:");
    return FAILED;
  }
  description_buffer[0] = 0;
  return SUCCEEDED;
}
