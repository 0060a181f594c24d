// The sizes of RAM section fields that the output files carry.
#include "phase1.h"

std::vector<label_sizeof_record> label_sizeof_list;  // define_label_sizeof appends; the writers read it
