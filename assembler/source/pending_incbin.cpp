// Placeholder: the .INCBIN handler that fills this list is being built
// elsewhere; its owner takes the global over and deletes this file.
#include "source.h"

std::vector<incbin_record> incbin_files;  // every binary file .INCBIN read, by binary id
std::vector<std::string> stringmap_file_names;  // .STRINGMAPTABLE appends
std::vector<std::string> fopen_file_names;      // .FOPEN appends
