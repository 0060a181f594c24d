// The list-file blocks of object and library files (-i).
#include "backend.h"
#include "directives.h"
#include "driver.h"

std::vector<listfile_item> listfile_global_items;                // listfile_collect fills it; the writers read it
std::vector<std::vector<listfile_item>> listfile_section_items;  // by section id; listfile_collect fills it

namespace {

// Puts the items of one sequence; value_count is the number of values of a
// 'k' item there. FAILED for a letter that is neither 'k' nor 'f'.
int put_items(output_bytes &out, const std::vector<listfile_item> &items, int value_count, const char *who) {
  put_int32(out, static_cast<int32_t>(items.size()));
  for (const listfile_item &item : items) {
    if (item.command != 'k' && item.command != 'f') {
      console_print(0, "%s: Unknown command '%c'. Internal error. Only known commands are 'k' and 'f'.\n", who,
                    item.command);
      return FAILED;
    }
    put_byte(out, item.command);
    int count = item.command == 'k' ? value_count : 1;
    for (int i = 0; i < count; i++)
      put_int32(out, item.values[i]);
  }
  return SUCCEEDED;
}

bool is_ram_section(int32_t kind) {
  return kind == SECTION_RAM_FREE || kind == SECTION_RAM_FORCE || kind == SECTION_RAM_SEMIFREE ||
         kind == SECTION_RAM_SEMISUBFREE;
}

}  // namespace

int listfile_globals_write(output_bytes &out) {
  return put_items(out, listfile_global_items, 10, "LISTFILE_GLOBALS_WRITE");
}

int listfile_block_write(output_bytes &out, const section_record *section) {
  if (is_ram_section(section->kind)) {
    put_byte(out, 0);
    return SUCCEEDED;
  }
  put_byte(out, 1);
  static const std::vector<listfile_item> none;
  size_t id = static_cast<size_t>(section->id);
  const std::vector<listfile_item> &items = id < listfile_section_items.size() ? listfile_section_items[id] : none;
  return put_items(out, items, 7, "LISTFILE_BLOCK_WRITE");
}

int put_list_globals(output_bytes &out) {
  if (!options.list_info_wanted) {
    put_int32(out, 0);
    return SUCCEEDED;
  }
  return listfile_globals_write(out);
}

int put_section_list_data(output_bytes &out, const section_record *section) {
  if (!options.list_info_wanted || section->list_items < 1) {
    put_byte(out, 0);
    return SUCCEEDED;
  }
  return listfile_block_write(out, section);
}
