// Placeholder until the conditional directives are built: no token is taken
// as a conditional here, so the .IF family reaches the directive table,
// whose rows say that they are not supported yet. The conditional
// directives replace this file.
#include "directives.h"

int dispatch_conditional_directive() { return NOT_A_CONDITIONAL; }
