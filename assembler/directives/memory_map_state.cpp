// The slot table, the ROM banks and the current placement that the memory
// map, bank and origin directives set up.
#include "directives.h"

slot_record slots[MAX_SLOTS];  // by slot id; filled by .MEMORYMAP
int32_t slot_count = 0;
int32_t memory_map_defined = 0;

int32_t rom_bank_size = 0;
int32_t rom_bank_size_given = 0;
int32_t rom_banks = 0;
std::vector<int32_t> bank_sizes;
std::vector<int32_t> bank_starts;
int32_t rom_size = 0;
int32_t rom_banks_defined = 0;
int32_t rom_bank_map_given = 0;
std::vector<uint8_t> rom_image;  // (re)made whenever the banks are defined or enlarged
std::vector<uint8_t> rom_usage;

int32_t current_bank = 0;
int32_t current_slot = 0;
int32_t current_base = -1;
int32_t emptyfill = 0;  // the fill byte of .EMPTYFILL
int32_t emptyfill_given = 0;

// Set by the .MEMORYMAP block; read by .BANK, .SECTION and .RAMSECTION.
int32_t slot_size_default = 0;
int32_t slot_size_given = 0;
int32_t default_slot = 0;
int32_t default_slot_given = 0;
int32_t default_section_slot = 0;
int32_t default_section_slot_given = 0;
int32_t default_ramsection_slot = 0;
int32_t default_ramsection_slot_given = 0;
int32_t background_loaded = 0;  // .BACKGROUND has filled rom_image
