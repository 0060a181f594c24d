// The memory map, the ROM banks and the directives that place code outside
// sections: .MEMORYMAP, .ROMBANKMAP, .ROMBANKSIZE, .ROMBANKS, .BANK, .SLOT,
// .ORG, .ORGA, .BASE, .EMPTYFILL, .BACKGROUND and .UNBACKGROUND. Phase 1
// only records here; the "B", "O" and "b" commands are acted on by phases 3
// and 4.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "source.h"

namespace {

// Library output refuses most of the placement directives below, while .MEMORYMAP just draws a
// warning.
bool is_library() { return options.output_kind == OUTPUT_KIND_LIBRARY; }

// Prints through "%s", so a percent sign in a message is not taken as a format. The result is
// FAILED, which lets callers report and leave in one statement.
int refuse(const char *message) {
  report_error(error_type::DIRECTIVE_ERROR, "%s", message);
  return FAILED;
}

// The emptyfill value as written: 255 and -1 are the same byte but count as
// two different values.
int32_t emptyfill_as_given = 0;

// --- Slot lookups --------------------------------------------------------------

int warn_if_address_matches_other_slot(int32_t n) {
  // A number below slot_count is taken as an ID even if another slot starts at that address. With
  // slot 0 starting at 1, the operand 1 still means slot 1, and this warns about it. The result is
  // SUCCEEDED either way.
  for (int32_t id = 0; id < slot_count; id++) {
    if (id != n && slots[id].start == n) {
      report_error(error_type::WARNING,
                   "There is a SLOT number %d, but there also is a SLOT (with ID %d) with starting address %d ($%x)... "
                   "Using SLOT %d.\n",
                   n, id, n, n, n);
      return SUCCEEDED;
    }
  }
  return SUCCEEDED;
}

// --- Banks -------------------------------------------------------------------------

// Appends count banks of one size, joining them to the last run when that
// run's banks have the same size.
void add_bank_run(std::vector<bank_run> &runs, int32_t count, int32_t size) {
  int32_t first_bank = 0;
  int32_t first_start = 0;
  if (!runs.empty()) {
    bank_run &last = runs.back();
    // Neighbouring runs therefore differ in size: 2 banks of $4000 followed by 3 more of $4000
    // become one run of 5.
    if (last.size == size) {
      last.count += count;
      return;
    }
    // A new run continues where the last one ends, in bank numbers and in bytes. After 2 banks of
    // $4000, the next run has first_bank 2 and first_start $8000.
    first_bank = last.first_bank + last.count;
    first_start = last.first_start + last.count * last.size;
  }
  runs.push_back({first_bank, count, size, first_start});
}

// Runs follow one another without gaps, so the end of the last run is the number of banks.
int64_t bank_count_of(const std::vector<bank_run> &runs) {
  return runs.empty() ? 0 : static_cast<int64_t>(runs.back().first_bank) + runs.back().count;
}

// Whether two layouts give the same size to every bank that both have.
bool layouts_agree(const std::vector<bank_run> &a, const std::vector<bank_run> &b) {
  size_t ia = 0;
  size_t ib = 0;
  // Walks both layouts side by side, stepping past whichever run ends first, or past both. For 4
  // banks of $4000 against 2 of $4000 and 2 of $2000, the first runs agree up to bank 2, then
  // $4000 meets $2000 and the answer is false. Banks that just one layout has are not compared.
  while (ia < a.size() && ib < b.size()) {
    if (a[ia].size != b[ib].size)
      return false;
    const int64_t end_a = static_cast<int64_t>(a[ia].first_bank) + a[ia].count;
    const int64_t end_b = static_cast<int64_t>(b[ib].first_bank) + b[ib].count;
    if (end_a <= end_b)
      ia++;
    if (end_b <= end_a)
      ib++;
  }
  return true;
}

// Makes the bank tables and zeroed ROM buffers for the given layout.
int build_rom_banks(const std::vector<bank_run> &runs) {
  // Summed in 64 bits, because the total has to fit rom_size, an int32_t, and that can be told
  // only if the sum itself does not overflow.
  int64_t total = 0;
  for (const bank_run &run : runs)
    total += static_cast<int64_t>(run.count) * run.size;
  if (total > INT32_MAX) {
    rom_banks_defined = 0;
    return refuse("Out of memory while allocating ROM banks.\n");
  }
  // made anew: a background loaded earlier is gone
  if (!rom_image.allocate(static_cast<size_t>(total)) || !rom_usage.allocate(static_cast<size_t>(total))) {
    // One of the two buffers may have been allocated, so both are released and the bank tables are
    // emptied with them; no table then describes a missing buffer.
    rom_image.release();
    rom_usage.release();
    bank_runs.clear();
    rom_banks = 0;
    rom_size = 0;
    rom_banks_defined = 0;
    return refuse("Out of memory while allocating ROM banks.\n");
  }
  // The new buffers hold no code yet, so the used range starts out empty.
  rom_used_begin = 0;
  rom_used_end = 0;
  bank_runs = runs;
  rom_banks = static_cast<int32_t>(bank_count_of(runs));
  rom_size = static_cast<int32_t>(total);
  rom_banks_defined = 1;
  return SUCCEEDED;
}

// A bank layout given again must agree with the old one for the banks both
// have; fewer or as many banks change nothing, more banks rebuild.
int extend_rom_banks(const std::vector<bank_run> &runs, const char *mismatch) {
  if (rom_banks_defined) {
    // Agreement is tested before the count, so a shorter layout with different sizes is still an
    // error, not a repeat that changes nothing.
    if (!layouts_agree(runs, bank_runs))
      return refuse(mismatch);
    const int64_t count = bank_count_of(runs);
    if (count <= rom_banks)
      return SUCCEEDED;
    report_error(error_type::WARNING, "Upgrading from %d to %d ROM banks.\n", rom_banks, static_cast<int32_t>(count));
  }
  return build_rom_banks(runs);
}

// --- Block readers -----------------------------------------------------------------

// The next keyword of a .MEMORYMAP or .ROMBANKMAP block. Conditionals are
// carried out on the way; *handled is 1 then and the caller reads on.
int read_block_token(int *handled) {
  *handled = 0;
  const int read = get_next_token();
  if (read == FAILED)
    return FAILED;
  // Three outcomes matter for a word with a dot: a failed conditional ends the block, a
  // conditional carried out sets *handled, and something else, such as .ENDME, is passed on to the
  // caller as the token.
  if (read == SUCCEEDED && token_buffer[0] == '.') {
    const int conditional = dispatch_conditional_directive();
    if (conditional == FAILED)
      return FAILED;
    if (conditional == SUCCEEDED)
      *handled = 1;
  }
  return read;
}

// Checks the read result first: token_buffer is compared just when a token was really read.
bool token_is(int read, const char *word) {
  return read == SUCCEEDED && compare_ignoring_case(token_buffer, word) == 0;
}

// Shared by the three default slot settings. Whether the slot exists is not asked here, so a
// default may be named before its SLOT line; value and flag change together after the range check.
int read_slot_id_setting(int32_t *value, int32_t *given, const char *once_message, const char *value_message) {
  if (*given)
    return refuse(once_message);
  int32_t n = 0;
  if (read_integer_operand(&n, value_message) == FAILED)
    return FAILED;
  if (n < 0 || n > 255)
    return refuse(value_message);
  *value = n;
  *given = 1;
  return SUCCEEDED;
}

// An optional keyword before an operand of a SLOT line (START, SIZE, NAME).
bool skip_keyword(const char *word) {
  // The end of the line is tested first, so that the comparison does not look for the keyword on a
  // following line.
  if (at_end_of_line() || !compare_next_symbol(word))
    return false;
  skip_next_token();
  return true;
}

// SLOTSIZE has to stand before the first SLOT line that leaves out its size, since the default is
// looked up while that line is read.
int slot_size_from_default(int32_t *size) {
  if (!slot_size_given)
    return refuse("SLOTSIZE must be defined if you don't explicitly give the size.\n");
  *size = slot_size_default;
  return SUCCEEDED;
}

// SLOT id [START] start [SIZE] size [NAME] name
int read_slot_line() {
  int32_t id = 0;
  if (read_integer_operand(&id, "SLOT needs a positive value (0-255) as an ID.\n") == FAILED)
    return FAILED;
  if (id < 0 || id > 255)
    return refuse("SLOT needs a positive value (0-255) as an ID.\n");
  // slot_count doubles as the next ID expected. IDs must run 0, 1, 2 and so on in source order,
  // which also rules out a duplicate.
  if (id != slot_count)
    return refuse("Error in SLOT's ID. ID's start from 0.\n");

  skip_keyword("START");
  int32_t start = 0;
  if (read_integer_operand(&start, "The starting address has to be a non-negative value.\n") == FAILED)
    return FAILED;
  if (start < 0)
    return refuse("The starting address has to be a non-negative value.\n");

  skip_keyword("SIZE");
  std::string name;
  int32_t size = 0;
  bool line_ended = false;
  // What stands in the size position decides the form of the line: a number is the size, a word or
  // string is already the name and takes the default size, and the end of the line means default
  // size and no name.
  int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read == NUMBER_END_OF_LINE) {
    if (slot_size_from_default(&size) == FAILED)
      return FAILED;
    // The reader has taken the line break as part of its end-of-line result, so it is counted
    // here. line_ended keeps the name part from reading into the next line.
    count_line_break();
    line_ended = true;
  } else if (read == NUMBER_LABEL || read == NUMBER_STRING) {
    if (slot_size_from_default(&size) == FAILED)
      return FAILED;
    // If the word NAME itself is read here as a label, this value is temporary: the string after
    // it replaces it in the next step.
    name = label_text;
  } else if (read == SUCCEEDED) {
    size = number_value;
  } else {
    return refuse("The size of the slot needs to be an immediate value.\n");
  }

  if (!line_ended) {
    const bool keyword = skip_keyword("NAME");
    read = input_number();
    if (read == FAILED)
      return FAILED;
    if (read == NUMBER_LABEL || read == NUMBER_STRING) {
      // Without the NAME keyword the end of the line is fine here and its break is counted; after
      // the keyword a name is required.
      name = label_text;
    } else if (read == NUMBER_END_OF_LINE && !keyword) {
      count_line_break();
    } else {
      return refuse("NAME needs a label/string for name.\n");
    }
  }

  // The table is written after the whole line has been accepted, so a refused line leaves
  // slot_count as it was.
  slots[id].name = std::move(name);
  slots[id].start = start;
  slots[id].size = size;
  slot_count++;
  return SUCCEEDED;
}

int finish_memory_map() {
  if (!default_slot_given)
    return refuse("No DEFAULTSLOT defined.\n");
  // A size of 0 counts as an unknown slot. The check waits for .ENDME because DEFAULTSLOT may come
  // before the slot it names.
  if (slots[default_slot].size == 0) {
    report_error(error_type::DIRECTIVE_ERROR, "Unknown DEFAULTSLOT %d.\n", default_slot);
    return FAILED;
  }
  memory_map_defined = 1;
  return SUCCEEDED;
}

int read_positive(int32_t *value, const char *message) {
  if (read_integer_operand(value, message) == FAILED)
    return FAILED;
  return *value >= 1 ? SUCCEEDED : refuse(message);
}

}  // namespace

// --- Shared operand readers ----------------------------------------------------

int at_end_of_line() {
  // Looks ahead on a local index and leaves the cursor where it is. Commas are skipped like
  // blanks, so a trailing comma still counts as the end of the line.
  int32_t i = source_cursor;
  while (i < source_size && (source_text[i] == ' ' || source_text[i] == '\t' || source_text[i] == ','))
    i++;
  return i >= source_size || source_text[i] == '\n' || source_text[i] == '\0';
}

// *value is written on success alone. A read that yields a label, a string or the end of the line
// prints the caller's message; a failed read is passed on without it.
int read_integer_operand(int32_t *value, const char *message) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED)
    return refuse(message);
  *value = number_value;
  return SUCCEEDED;
}

int slot_lookup_by_number(int32_t *number) {
  const int32_t n = *number;
  if (n < 0)
    return FAILED;
  // IDs come before addresses. With slots 0 and 1 starting at 0 and $4000, the operand 1 is slot 1
  // by ID, and $4000 is slot 1 by its address, with *number rewritten from $4000 to 1.
  if (n < slot_count)
    return warn_if_address_matches_other_slot(n);
  for (int32_t id = 0; id < slot_count; id++) {
    if (slots[id].start == n) {
      *number = id;
      return SUCCEEDED;
    }
  }
  report_error(error_type::DIRECTIVE_ERROR, "Cannot find SLOT %d.\n", n);
  return FAILED;
}

int slot_lookup_by_name(const char *name, int32_t *slot_id) {
  for (int32_t id = 0; id < slot_count; id++) {
    // Slots without a name are passed over, so an empty text cannot match one of them. Case
    // matters, and of two slots with the same name the lower ID is found.
    if (!slots[id].name.empty() && slots[id].name == name) {
      *slot_id = id;
      return SUCCEEDED;
    }
  }
  report_error(error_type::DIRECTIVE_ERROR, "Cannot find SLOT \"%s\".\n", name);
  return FAILED;
}

void report_orga_outside_slot(int32_t address, int32_t slot_id) {
  const slot_record &slot = slots[slot_id];
  // The last address is inclusive: start $8000 and size $4000 give $BFFF. The sum is made in 64
  // bits because start plus size may pass the int32_t range before the 1 is taken off.
  const int32_t last = static_cast<int32_t>(static_cast<int64_t>(slot.start) + slot.size - 1);
  report_error(error_type::DIRECTIVE_ERROR, ".ORGA ($%.8x) is outside the current SLOT (%d, [$%.8x - $%.8x]).\n",
               address, slot_id, slot.start, last);
}

// Accepts an ID, a starting address or a name, and gives back an ID in each case. *slot_id keeps
// the caller's value unless the slot is found and has a size.
int read_slot_operand(int32_t *slot_id) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  int32_t id = 0;
  if (read == SUCCEEDED) {
    id = number_value;
    if (slot_lookup_by_number(&id) == FAILED)
      return FAILED;
  } else if (read == NUMBER_LABEL || read == NUMBER_STRING) {
    if (slot_lookup_by_name(label_text, &id) == FAILED)
      return FAILED;
  } else {
    return refuse("Cannot find the SLOT.\n");
  }
  if (id > 255 || slots[id].size == 0) {
    report_error(error_type::DIRECTIVE_ERROR, "There is no SLOT number %d.\n", id);
    return FAILED;
  }
  *slot_id = id;
  return SUCCEEDED;
}

// --- Directives ----------------------------------------------------------------------

int directive_memorymap(int) {
  if (memory_map_defined)
    return refuse(".MEMORYMAP can be defined only once.\n");
  if (is_library())
    report_error(error_type::WARNING, "Libraries don't need .MEMORYMAP.\n");

  // The loop ends at .ENDME or at an error. memory_map_defined is set by finish_memory_map, so a
  // block that fails does not count as defined.
  for (;;) {
    int handled = 0;
    const int read = read_block_token(&handled);
    if (read == FAILED)
      return FAILED;
    if (handled)
      continue;
    if (token_is(read, ".ENDME"))
      return finish_memory_map();
    if (token_is(read, "SLOTSIZE")) {
      if (read_integer_operand(&slot_size_default, "SLOTSIZE needs an immediate value.\n") == FAILED)
        return FAILED;
      slot_size_given = 1;
    } else if (token_is(read, "DEFAULTSLOT")) {
      if (read_slot_id_setting(&default_slot, &default_slot_given, "DEFAULTSLOT can be defined only once.\n",
                               "DEFAULTSLOT needs an immediate value (0-255) as an ID.\n") == FAILED)
        return FAILED;
    } else if (token_is(read, "DEFAULTSECTIONSLOT")) {
      if (read_slot_id_setting(&default_section_slot, &default_section_slot_given,
                               "DEFAULTSECTIONSLOT can be defined only once.\n",
                               "DEFAULTSECTIONSLOT needs an immediate value (0-255) as an ID.\n") == FAILED)
        return FAILED;
    } else if (token_is(read, "DEFAULTRAMSECTIONSLOT")) {
      if (read_slot_id_setting(&default_ramsection_slot, &default_ramsection_slot_given,
                               "DEFAULTRAMSECTIONSLOT can be defined only once.\n",
                               "DEFAULTRAMSECTIONSLOT needs an immediate value (0-255) as an ID.\n") == FAILED)
        return FAILED;
    } else if (token_is(read, "SLOT")) {
      if (read_slot_line() == FAILED)
        return FAILED;
    } else {
      // also the end of the source: its end marker is no keyword
      return refuse("Error in .MEMORYMAP data structure.\n");
    }
  }
}

int directive_rombankmap(int) {
  if (is_library())
    return refuse("Library files don't take .ROMBANKMAP.\n");

  // The layout is collected in locals and reaches the global tables at .ENDRO, through
  // extend_rom_banks.
  int32_t total = 0;
  int32_t bank_size = 0;
  int32_t banks_listed = 0;
  std::vector<bank_run> runs;
  for (;;) {
    int handled = 0;
    const int read = read_block_token(&handled);
    if (read == FAILED)
      return FAILED;
    if (handled)
      continue;
    if (token_is(read, ".ENDRO")) {
      if (total == 0)
        return refuse("No ROM banks were defined inside the .ROMBANKMAP.\n");
      // Together with the check at BANKS, this makes the listed banks match BANKSTOTAL before the
      // layout is used.
      if (banks_listed < total)
        return refuse("Not all ROM banks were defined inside the .ROMBANKMAP.\n");
      if (extend_rom_banks(runs, "The old and the new ROMBANKMAPs don't match.\n") == FAILED)
        return FAILED;
      rom_bank_map_given = 1;
      return SUCCEEDED;
    }
    if (token_is(read, "BANKSTOTAL")) {
      if (read_positive(&total, "BANKSTOTAL needs a positive value.\n") == FAILED)
        return FAILED;
    } else if (token_is(read, "BANKSIZE")) {
      // A value of 0 means not given yet, since read_positive accepts nothing below 1. BANKSIZE
      // may be repeated: 2 banks of $4000, then BANKSIZE $2000 and 2 more, gives two runs.
      if (total == 0)
        return refuse("BANKSTOTAL needs to be defined prior to BANKSIZE.\n");
      if (read_positive(&bank_size, "BANKSIZE needs a positive value.\n") == FAILED)
        return FAILED;
    } else if (token_is(read, "BANKS")) {
      if (bank_size == 0)
        return refuse("BANKSIZE needs to be defined prior to BANKS.\n");
      int32_t count = 0;
      if (read_positive(&count, "BANKS needs a positive value.\n") == FAILED)
        return FAILED;
      // Subtracting from total avoids the sum banks_listed + count, which could overflow for a
      // large count.
      if (count > total - banks_listed)
        return refuse("More BANKS than BANKSTOTAL suggests.\n");
      add_bank_run(runs, count, bank_size);
      banks_listed += count;
    } else {
      return refuse("Error in .ROMBANKMAP data structure.\n");
    }
  }
}

int directive_rombanksize(int) {
  int32_t size = 0;
  if (read_integer_operand(&size, ".ROMBANKSIZE needs a positive integer value.\n") == FAILED)
    return FAILED;
  if (size < 0)
    return refuse(".ROMBANKSIZE needs a positive integer value.\n");
  // Giving the same size again is allowed, so that several source files may each state it.
  if (rom_bank_size_given && size != rom_bank_size)
    return refuse(".ROMBANKSIZE was defined for the second time.\n");
  rom_bank_size = size;
  rom_bank_size_given = 1;
  return SUCCEEDED;
}

int directive_rombanks(int) {
  if (is_library())
    return refuse("Library files don't take .ROMBANKS.\n");
  if (!rom_bank_size_given)
    return refuse("No .ROMBANKSIZE defined.\n");
  int32_t count = 0;
  if (read_positive(&count, ".ROMBANKS needs a positive integer value.\n") == FAILED)
    return FAILED;
  if (rom_banks_defined) {
    // Every old bank must have this size, not just those both layouts share. With an old map of 2
    // banks of $4000 and 2 of $2000, asking for 2 banks of $4000 would pass layouts_agree, which
    // looks no further than the shared banks.
    for (const bank_run &run : bank_runs)
      if (run.size != rom_bank_size)
        return refuse("The old and the new .ROMBANKMAP's don't match.\n");
  }
  // Checked before the run is made, with a 64-bit product, because run positions and rom_size are
  // 32-bit.
  if (static_cast<int64_t>(count) * rom_bank_size > INT32_MAX)
    return refuse("Out of memory while allocating ROM banks.\n");
  std::vector<bank_run> runs;
  add_bank_run(runs, count, rom_bank_size);
  return extend_rom_banks(runs, "The old and the new .ROMBANKMAP's don't match.\n");
}

int directive_bank(int) {
  if (is_library())
    return refuse("Library files don't take .BANK definitions.\n");
  if (section_open) {
    report_error(error_type::LOGIC_ERROR, "Section \"%s\" is open. Do not try to change the bank.\n",
                 sections_last->name.c_str());
    return FAILED;
  }
  if (inside_dstruct)
    return refuse("You can't use .BANK inside .DSTRUCT.\n");
  // The bank number below is checked against rom_banks and used as an index, so the layout has to
  // exist first.
  if (!rom_banks_defined)
    return refuse(".ROMBANKS is not yet defined.\n");

  int32_t bank = 0;
  if (read_integer_operand(&bank, ".BANK number must be zero or positive.\n") == FAILED)
    return FAILED;
  if (bank < 0)
    return refuse(".BANK number must be zero or positive.\n");
  if (bank >= rom_banks) {
    report_error(error_type::DIRECTIVE_ERROR, "ROM banks == %d, selected bank %d.\n", rom_banks, bank);
    return FAILED;
  }
  current_bank = bank;

  // Without a SLOT operand the bank goes to the default slot, not to the slot chosen by an earlier
  // .BANK or .SLOT.
  int32_t slot = default_slot;
  if (!at_end_of_line() && compare_next_symbol("SLOT")) {
    skip_next_token();
    if (read_slot_operand(&slot) == FAILED)
      return FAILED;
  }
  stream_command2(stream_op::BANK_SLOT, bank, slot);
  current_slot = slot;

  const int32_t slot_size = slots[slot].size;
  const int32_t bank_size = bank_sizes[static_cast<size_t>(bank)];
  // A bank must fit in its slot: $4000 bytes in a slot of $2000 is an error, while in a slot of
  // $8000 it draws the warning below and goes on.
  if (slot_size < bank_size) {
    report_error(error_type::DIRECTIVE_ERROR, "SLOT %d's size %d < BANK %d's size %d.\n", slot, slot_size, bank,
                 bank_size);
    return FAILED;
  }
  if (slot_size > bank_size)
    report_error(error_type::WARNING, "SLOT %d's size %d > BANK %d's size %d, but the bank fits inside.\n", slot,
                 slot_size, bank, bank_size);
  return SUCCEEDED;
}

int directive_slot(int) {
  if (is_library())
    return refuse("Library files don't take .SLOT definitions.\n");
  if (section_open)
    return refuse("You can't issue .SLOT inside a .SECTION.\n");
  if (inside_dstruct)
    return refuse("You can't issue .SLOT inside .DSTRUCT.\n");
  int32_t slot = 0;
  if (read_slot_operand(&slot) == FAILED)
    return FAILED;
  // The command carries both numbers, so the unchanged bank is written again beside the new slot.
  stream_command2(stream_op::BANK_SLOT, current_bank, slot);
  current_slot = slot;
  return SUCCEEDED;
}

// .ORG and .ORGA are refused alike: in libraries, inside a section and
// inside .DSTRUCT; name is the directive with its dot.
static int refuse_origin(const char *name) {
  // The first condition that holds picks the message. Each format has one %s, filled with the
  // directive's name.
  const char *format = is_library()     ? "Library files don't take %s definitions.\n"
                       : section_open   ? "You can't issue %s inside a .SECTION.\n"
                       : inside_dstruct ? "You can't issue %s inside .DSTRUCT.\n"
                                        : nullptr;
  if (format == nullptr)
    return SUCCEEDED;
  report_error(error_type::DIRECTIVE_ERROR, format, name);
  return FAILED;
}

int directive_org(int) {
  if (refuse_origin(".ORG") == FAILED)
    return FAILED;
  int32_t origin = 0;
  if (read_integer_operand(&origin, ".ORG needs a positive or zero integer value.\n") == FAILED)
    return FAILED;
  // a negative origin would place code before the bank
  if (origin < 0)
    return refuse(".ORG needs a positive or zero integer value.\n");
  stream_command(stream_op::ORIGIN, origin);
  return SUCCEEDED;
}

int directive_orga(int) {
  if (refuse_origin(".ORGA") == FAILED)
    return FAILED;
  int32_t address = 0;
  if (read_integer_operand(&address, ".ORGA needs a positive or zero integer value.\n") == FAILED)
    return FAILED;
  // The address is measured against the slot chosen by the latest .BANK or .SLOT, so the same
  // .ORGA can be accepted after one and refused after another.
  const slot_record &slot = slots[current_slot];
  // the address just past the slot is accepted: code may end there
  if (address < slot.start || static_cast<int64_t>(address) > static_cast<int64_t>(slot.start) + slot.size) {
    report_orga_outside_slot(address, current_slot);
    return FAILED;
  }
  // The stream stores an offset, as it does for .ORG: in a slot that starts at $8000, .ORGA $8010
  // is written as origin $10.
  stream_command(stream_op::ORIGIN, address - slot.start);
  return SUCCEEDED;
}

int directive_base(int) {
  if (is_library())
    return refuse("Library files don't take .BASE definitions.\n");
  int32_t base = 0;
  if (read_integer_operand(&base, ".BASE must be zero or positive.\n") == FAILED)
    return FAILED;
  if (base < 0)
    return refuse(".BASE must be zero or positive.\n");
  stream_command(stream_op::BASE, base);
  // Negative values were refused above, so the -1 that free_memory_map sets cannot be mistaken for
  // a given base.
  current_base = base;
  return SUCCEEDED;
}

int directive_emptyfill(int) {
  if (is_library())
    return refuse("Library files don't take .EMPTYFILL.\n");
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED || number_value < -128 || number_value > 255) {
    report_error(error_type::DIRECTIVE_ERROR, ".EMPTYFILL needs a 8-bit value, got %d.\n", number_value);
    return FAILED;
  }
  // Repeating the same written value is accepted. The comparison uses the value before masking:
  // after 255, a second 255 passes and -1 is refused.
  if (emptyfill_given && number_value != emptyfill_as_given)
    return refuse(".EMPTYFILL was defined for the second time.\n");
  emptyfill_as_given = number_value;
  // Maps the signed spellings to a byte: -1 becomes 255 and -128 becomes 128.
  emptyfill = number_value & 0xff;
  emptyfill_given = 1;
  return SUCCEEDED;
}

int directive_background(int) {
  if (options.output_kind != OUTPUT_KIND_OBJECT)
    return refuse(".BACKGROUND can only be used in OBJECT output mode.\n");
  if (background_loaded)
    return refuse("Only one .BACKGROUND can be specified.\n");

  int read;
  {
    mode_switch calculations(&input_number_expects_calculations, 0);
    // With escape processing off, backslashes in the file name stay as written and are turned into
    // slashes below.
    mode_switch escapes(&input_number_process_escapes, 0);
    read = input_number();
  }
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_STRING && read != NUMBER_LABEL)
    return refuse(".BACKGROUND needs a file name string.\n");
  // The buffers filled below are made with the ROM banks, and the size check needs rom_size, so
  // both layouts must be defined first.
  if (!memory_map_defined)
    return refuse("No .MEMORYMAP defined.\n");
  if (!rom_banks_defined)
    return refuse("No .ROMBANKS defined.\n");

  std::string path = incdir_directory + label_text;
  for (char &c : path)
    if (c == '\\')
      c = '/';
  FILE *file = std::fopen(path.c_str(), "rb");
  // Stays -1 if opening or seeking fails, and ftell gives -1 on failure too, so one test below
  // covers these cases.
  long size = -1;
  if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0) {
    size = std::ftell(file);
    std::rewind(file);
  }
  if (size < 0) {
    if (file != nullptr)
      std::fclose(file);
    report_error(error_type::DIRECTIVE_ERROR, "Error opening .BACKGROUND file \"%s\".\n", path.c_str());
    return FAILED;
  }
  // Has to come before the memset and the read, which write size bytes into buffers of rom_size
  // bytes. A file of exactly rom_size bytes fits.
  if (size > rom_size) {
    std::fclose(file);
    report_error(error_type::DIRECTIVE_ERROR, ".BACKGROUND file \"%s\" size (%d) is larger than ROM size (%d).\n",
                 path.c_str(), static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size), rom_size);
    return FAILED;
  }
  // The file is laid over the image from address 0, and its bytes are marked in rom_usage with 2,
  // which .UNBACKGROUND sets back to 0.
  std::memset(rom_usage.data(), 2, static_cast<size_t>(size));
  note_rom_use(0, static_cast<size_t>(size));
  const size_t got = std::fread(rom_image.data(), 1, static_cast<size_t>(size), file);
  std::fclose(file);
  if (got != static_cast<size_t>(size)) {
    report_error(error_type::INCLUDE_FILE, "Could not read all %d bytes of \"%s\"!", static_cast<int32_t>(size),
                 path.c_str());
    return FAILED;
  }
  // Set after a complete read, so .UNBACKGROUND stays refused if the file could not be read in
  // full.
  background_loaded = 1;
  background_file_name = path;  // the dependency rules list it
  return SUCCEEDED;
}

int directive_unbackground(int) {
  if (options.output_kind != OUTPUT_KIND_OBJECT)
    return refuse(".UNBACKGROUND can only be used in OBJECT output mode.\n");
  if (!background_loaded)
    return refuse("No .BACKGROUND specified.\n");
  int32_t start = 0;
  int32_t end = 0;
  if (read_integer_operand(&start, ".UNBACKGROUND needs the block's starting address.\n") == FAILED)
    return FAILED;
  // the image has no bytes below address 0
  if (start < 0)
    return refuse(".UNBACKGROUND needs the block's starting address.\n");
  if (read_integer_operand(&end, ".UNBACKGROUND needs the block's ending address.\n") == FAILED)
    return FAILED;
  // Both addresses are inclusive, so equal ones name a block of one byte.
  if (end < start)
    return refuse("The block's ending address is smaller than the starting address!\n");
  if (start >= rom_size) {
    report_error(error_type::DIRECTIVE_ERROR,
                 "The block's starting address $%x is beyond the ROM's ending address $%x.\n", start, rom_size - 1);
    return FAILED;
  }
  if (end >= rom_size) {
    report_error(error_type::WARNING,
                 "The block's ending address $%x is beyond the ROM's ending address $%x. Using the ROM's ending "
                 "address instead.\n",
                 end, rom_size - 1);
    // The start is below rom_size here, so the shortened block still has at least one byte.
    end = rom_size - 1;
  }
  // The + 1 counts the ending address itself: $100 to $1ff is $100 bytes.
  const size_t count = static_cast<size_t>(end - start) + 1;
  std::memset(rom_image.data() + start, 0, count);
  // Image and usage are cleared together. Clearing the image alone would leave the bytes marked as
  // taken.
  std::memset(rom_usage.data() + start, 0, count);
  return SUCCEEDED;
}

// Puts the state back to nothing defined, so the checks for repeated directives start afresh. The
// given flags are cleared along with their values because 0 can itself be a valid setting, as for
// DEFAULTSLOT.
void free_memory_map() {
  for (slot_record &slot : slots)
    slot = slot_record{};
  slot_count = 0;
  memory_map_defined = 0;
  // Assigning a new vector lets go of the old storage, which clear() would be free to keep.
  bank_runs = std::vector<bank_run>();
  rom_image.release();
  rom_usage.release();
  rom_used_begin = 0;
  rom_used_end = 0;
  rom_banks = 0;
  rom_size = 0;
  rom_banks_defined = 0;
  rom_bank_map_given = 0;
  rom_bank_size = 0;
  rom_bank_size_given = 0;
  slot_size_default = 0;
  slot_size_given = 0;
  default_slot = 0;
  default_slot_given = 0;
  default_section_slot = 0;
  default_section_slot_given = 0;
  default_ramsection_slot = 0;
  default_ramsection_slot_given = 0;
  background_loaded = 0;
  current_bank = 0;
  current_slot = 0;
  // -1 and not 0, because .BASE 0 is a valid setting.
  current_base = -1;
  emptyfill = 0;
  emptyfill_given = 0;
  emptyfill_as_given = 0;
}
