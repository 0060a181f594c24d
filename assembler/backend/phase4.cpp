// Phase 4 ("internal pass 2"): replays the data stream a last time and makes
// the bytes. Values and computable calculations are written now; every label
// reference, every CP1610 branch or jump and every calculation that still
// needs a label is left to the linker with padding in its place.
#include <cstdio>
#include <cstring>
#include <string>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "hashmap.h"
#include "phase1.h"
#include "section_index.h"
#include "source.h"

// Turns stream commands into bytes in the open section's image or, outside sections, in the ROM
// image. All position and mode state sits in one phase4_state, which internal_phase_2 resets
// before it reads the stream and hands each command to its handler. What can be computed is
// written; the rest is recorded with its place and given room of the same size, so that later
// positions hold. Label contexts and parents are replayed so that references get the names phase 3
// gave the labels. After the stream come the stack reordering, the final checks and the calls for
// the output and reports.
char description_buffer[DESCRIPTION_BUFFER_SIZE];  // text of the current write; phases 2 and 4 set it

namespace {

// Outside sections pc, rom_address and cpu_address describe one spot: the offset in the bank, the
// index into the ROM image and the address in the slot. recompute_addresses derives the last two
// from pc, and move_position shifts all three. Changing one alone would break the checks in
// check_bounds.
struct phase4_state {
  int32_t pc = 0;  // address inside the current bank
  int32_t bank = 0;
  int32_t slot = 0;
  int32_t bank_size = 0;
  int32_t rom_address = 0;
  int32_t cpu_address = 0;
  int32_t slot_end = 0;
  int32_t base = 0;
  int32_t file_id = 0;
  int32_t line = 0;
  section_record *section = nullptr;  // the open section
  int32_t section_offset = 0;         // write offset in its image
  int32_t bankheader = 0;
  int32_t base_saved = 0;
  int32_t saved_base = 0;
  // The pc before the section, put back at its end unless the section advances the origin.
  int32_t saved_pc = 0;
  std::string name_space;
  // Bits already placed in bits_byte, 0 to 7 between calls, because a full byte is written at
  // once.
  int32_t bits_used = 0;
  int32_t bits_byte = 0;
  int32_t swap_next = 0;      // "." seen: the next 16-bit reference is byte-swapped
  int32_t special_value = 0;  // from "v"; never reset
  // Where the current struct instance began: an offset in the open section's image, or a ROM
  // address outside sections.
  int32_t instance_start = 0;
  // The description of the current write is formatted only when a message
  // needs it: the file and line are taken when the write begins.
  const char *description = nullptr;
  int32_t description_file = 0;
  int32_t description_line = 0;
};

// mem_insert and mem_insert_padding take no position of their own and work on this state, so
// reset_phase4 has to run before them.
phase4_state p4;
section_index p4_sections;  // rebuilt at the start of every phase 4

const char *file_name() { return get_file_name(p4.file_id); }

// Call this before the bytes go out, or a message will show the text of an earlier write.
void describe(const char *text) {
  p4.description = text;
  p4.description_file = p4.file_id;
  p4.description_line = p4.line;
}

// Goes under a message that has already been printed. The text is cut to the buffer's size; with
// nothing described since the reset, the empty buffer prints nothing.
void print_description() {
  if (p4.description != nullptr)
    snprintf(description_buffer, sizeof(description_buffer), "%s:%d: %s", get_file_name(p4.description_file),
             p4.description_line, p4.description);
  if (description_buffer[0] != 0)
    console_print(0, "   ^ %s\n", description_buffer);
}

// With a bank start of $4000 and a slot of $4000 bytes at $8000, pc $10 gives ROM address $4010,
// CPU address $8010 and slot end $C000. An unknown bank or slot counts as starting at 0. An
// unknown slot also ends at 0, so check_bounds refuses the write.
void recompute_addresses() {
  int32_t bank_start = 0;
  if (p4.bank >= 0 && static_cast<size_t>(p4.bank) < bank_starts.size())
    bank_start = bank_starts[static_cast<size_t>(p4.bank)];
  const slot_record *slot = p4.slot >= 0 && p4.slot < MAX_SLOTS ? &slots[p4.slot] : nullptr;
  p4.rom_address = bank_start + p4.pc;
  p4.cpu_address = (slot != nullptr ? slot->start : 0) + p4.pc;
  p4.slot_end = slot != nullptr ? slot->start + slot->size : 0;
}

// Moves every position value by the same difference.
void move_position(int32_t difference) {
  // The bank position moves along even inside a section, because a section that advances the
  // origin leaves it where its data ended. The difference may be negative.
  p4.pc += difference;
  p4.rom_address += difference;
  p4.cpu_address += difference;
  if (p4.section != nullptr)
    p4.section_offset += difference;
}

// Inside a section this is the offset in its image, otherwise the offset in the bank. References
// and stacks store it as their place.
int32_t current_address() { return p4.section != nullptr ? p4.section_offset : p4.pc; }
int32_t current_bank() { return p4.section != nullptr ? p4.section->bank : p4.bank; }
int32_t current_slot() { return p4.section != nullptr ? p4.section->slot : p4.slot; }

// The bound checks outside sections, in their order; prefix names the caller.
int check_bounds(const char *prefix) {
  // A pc equal to the bank size is already outside: in a bank of $4000 bytes the last one accepted
  // is $3FFF.
  if (p4.pc < 0 || p4.pc >= p4.bank_size) {
    console_print(0, "%s: Origin ($%x) overflows from bank (%d).\n", prefix, static_cast<unsigned>(p4.pc), p4.bank);
    print_description();
    return FAILED;
  }
  // The callers index both arrays with rom_address right after this check, so both sizes are
  // tested.
  if (p4.rom_address < 0 || static_cast<size_t>(p4.rom_address) >= rom_image.size() ||
      static_cast<size_t>(p4.rom_address) >= rom_usage.size()) {
    console_print(0, "%s: The current address ($%.8x) exceeds the size of the ROM ($%.8x).\n", prefix,
                  static_cast<unsigned>(p4.rom_address), static_cast<unsigned>(rom_size));
    print_description();
    return FAILED;
  }
  // The slot can end before the bank does. With a slot end of $C000, $BFFF passes and $C000 fails.
  if (p4.cpu_address >= p4.slot_end) {
    console_print(0, "%s: The current address ($%.8x) overflows from SLOT %d.\n", prefix,
                  static_cast<unsigned>(p4.cpu_address), p4.slot);
    print_description();
    return FAILED;
  }
  return SUCCEEDED;
}

// Covers the single byte at section_offset, so it has to run again for each byte. open_section
// sized the image from what phase 3 measured; an overflow means that the two phases disagree on
// the size.
int check_section_room(const char *prefix) {
  if (p4.section_offset < 0 || static_cast<size_t>(p4.section_offset) >= p4.section->image.size()) {
    console_print(0, "%s: Overflowed from section \"%s\"; Please send a bug report!\n", prefix,
                  p4.section->name.c_str());
    return FAILED;
  }
  return SUCCEEDED;
}

// Writes the lowest count bytes, highest first: $123456 with a count of 3 gives $12, $34, $56.
// Bits above them are dropped. After a failure the bytes already written stay.
int write_value(uint32_t value, int count) {
  for (int i = count - 1; i >= 0; i--)
    if (mem_insert(static_cast<int32_t>((value >> (8 * i)) & 0xFF)) == FAILED)
      return FAILED;
  return SUCCEEDED;
}

// A 16-bit value, high byte first: in a section with room for both bytes
// they go in at once, as two mem_insert calls would put them; false (nothing
// written) anywhere else.
bool put_word_in_section(uint32_t value) {
  // Both bytes must fit, so that a word is never half written here. With one byte of room left the
  // caller falls back to write_value, and mem_insert reports the overflow.
  if (p4.section == nullptr || p4.section_offset < 0 ||
      static_cast<size_t>(p4.section_offset) + 2 > p4.section->image.size())
    return false;
  uint8_t *at = &p4.section->image[static_cast<size_t>(p4.section_offset)];
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
  move_position(2);
  return true;
}

// The fallback also serves words outside sections, which need the bound checks and usage marks of
// mem_insert.
inline int write_word(uint32_t value) {
  if (put_word_in_section(value))
    return SUCCEEDED;
  return write_value(value, 2);
}

int write_padding(int count) {
  // In a section with room for all of it, the padding goes in at once, as
  // count mem_insert_padding calls would put it.
  if (count > 0 && p4.section != nullptr && p4.section_offset >= 0 &&
      static_cast<size_t>(p4.section_offset) + static_cast<size_t>(count) <= p4.section->image.size()) {
    uint8_t *at = &p4.section->image[static_cast<size_t>(p4.section_offset)];
    for (int i = 0; i < count; i++)
      at[i] = 0xCD;
    move_position(count);
    return SUCCEEDED;
  }
  // Reached outside sections or without enough room, where mem_insert_padding makes its checks for
  // each byte. A count of 0 writes nothing and succeeds.
  for (int i = 0; i < count; i++)
    if (mem_insert_padding() == FAILED)
      return FAILED;
  return SUCCEEDED;
}

// --- Names -----------------------------------------------------------------------------

// The file namespace is tried first for a name this file defines.
int add_namespace_to_reference(std::string *name) {
  // A section with a namespace of its own keeps its labels in that namespace's map, so the file's
  // namespace is not put before names used there.
  if (p4.name_space.empty() || (p4.section != nullptr && p4.section->name_space != nullptr))
    return SUCCEEDED;
  std::string qualified = p4.name_space + "." + *name;
  // The longest name allowed has 4095 characters; one of 4096 is reported as 1 too large.
  if (qualified.size() >= 4096) {
    console_print(0, "_ADD_NAMESPACE_TO_REFERENCE: Label expands to \"%s\" which is %d characters too large.\n",
                  qualified.c_str(), static_cast<int>(qualified.size()) - 4095);
    return FAILED;
  }
  void *found = nullptr;
  // The longer name is taken only if the current file defines that label. In namespace gfx, init
  // becomes gfx.init when this file has gfx.init; a gfx.init from another file leaves the
  // reference as written.
  if (global_labels_map != nullptr && map_find(global_labels_map, qualified.c_str(), &found) == 0 &&
      static_cast<label_entry *>(found)->file_id == p4.file_id) {
    *name = std::move(qualified);
    return SUCCEEDED;
  }
  // The size definitions of the file's labels carry its namespace after their prefix.
  const size_t prefix = name->compare(0, 8, "_sizeof_") == 0 ? 8 : name->compare(0, 11, "_paddingof_") == 0 ? 11 : 0;
  // A definition under the name as written wins. Otherwise _sizeof_player in namespace gfx is
  // tried as _sizeof_gfx.player, with the namespace put in after the 8 characters of the prefix.
  if (prefix > 0 && find_definition(name->c_str()) == nullptr) {
    qualified = name->substr(0, prefix) + p4.name_space + "." + name->substr(prefix);
    if (qualified.size() >= 4096) {
      console_print(0, "_ADD_NAMESPACE_TO_REFERENCE: Label expands to \"%s\" which is %d characters too large.\n",
                    qualified.c_str(), static_cast<int>(qualified.size()) - 4095);
      return FAILED;
    }
    // A definition is accepted from any file, a label only from the current one. If neither is
    // found, the name stays as written.
    if (find_definition(qualified.c_str()) != nullptr ||
        (global_labels_map != nullptr && map_find(global_labels_map, qualified.c_str(), &found) == 0 &&
         static_cast<label_entry *>(found)->file_id == p4.file_id))
      *name = std::move(qualified);
  }
  return SUCCEEDED;
}

// Makes and links the record from which the linker fills in the value later. It takes the current
// address, so it must be called before the padding is written. Null means failure.
unknown_reference *new_unknown_reference(int kind, std::string name) {
  if (add_label_context(&name, p4.file_id, p4.line) == FAILED)
    return nullptr;
  int was_child = 0;
  if (mangle_label(&name, current_label_context->parents, &was_child, p4.file_id, p4.line) == FAILED)
    return nullptr;
  // From here until link_reference, a failing path must give the record back before it returns
  // null.
  unknown_reference *ref = new_reference_record();
  // A reference to a global label of this file shares the label's name
  // (both live until free_backend_tables); any other name is copied.
  void *label = nullptr;
  if (ref != nullptr && global_labels_map != nullptr && map_find(global_labels_map, name.c_str(), &label) == 0)
    ref->name.text = static_cast<const label_entry *>(label)->name.c_str();
  else if (ref != nullptr && !ref->name.assign(name.c_str())) {
    give_back_reference_record(ref);
    ref = nullptr;
  }
  if (ref == nullptr) {
    console_print(0, "%s:%d: _NEW_UNKNOWN_REFERENCE: Out of memory.\n", file_name(), p4.line);
    return nullptr;
  }
  ref->kind = kind;
  ref->special = p4.special_value;
  ref->file_id = p4.file_id;
  ref->line = p4.line;
  // The id stored outside sections is 0, so section_open has to be read along with section_id.
  ref->section_open = p4.section != nullptr ? 1 : 0;
  ref->section_id = p4.section != nullptr ? p4.section->id : 0;
  ref->address = current_address();
  ref->base = p4.base;
  ref->bank = current_bank();
  ref->slot = current_slot();
  // References from a bank header go into a list of their own and may not name a local label. The
  // name is tested before linking, so a record that is given back is on no list.
  if (p4.bankheader) {
    if (ref->name[0] == '_') {
      console_print(0,
                    "%s:%d: _NEW_UNKNOWN_REFERENCE: Referring to a local label (\"%s\") from inside a bank header "
                    "section is not allowed.\n",
                    file_name(), p4.line, ref->name.c_str());
      give_back_reference_record(ref);
      return nullptr;
    }
    link_reference(ref, REFERENCE_LIST_BANKHEADER);
  } else {
    link_reference(ref, REFERENCE_LIST_ORDINARY);
  }
  return ref;
}

// The definition behind a referenced name, a stack definition computed into
// a value when it can be.
definition *referenced_definition(const std::string &name) {
  // Null means that the name has no definition. A stack definition that cannot be computed yet
  // keeps its kind, and the callers then leave the reference to the linker.
  definition *def = find_definition(name.c_str());
  if (def != nullptr && def->kind == DEFINITION_KIND_STACK) {
    stack *s = stack_get(double_to_int32(def->value), 0);
    double result = 0;
    if (s != nullptr && resolve_items(s->stack_items, s->item_count) == 1 &&
        compute_stack(s, s->item_count, &result) == SUCCEEDED) {
      // Storing the result in the definition saves later references from computing the stack
      // again.
      def->kind = DEFINITION_KIND_VALUE;
      def->value = result;
    }
  }
  return def;
}

// A string has no single number to put in the reference's bytes, so callers return this result as
// their failure.
int report_string_reference(const std::string &name) {
  console_print(0, "%s:%d: INTERNAL_PHASE_2: Reference to a string definition \"%s\"?\n", file_name(), p4.line,
                name.c_str());
  return FAILED;
}

// --- .BITS -------------------------------------------------------------------------------

int put_bits(uint32_t value, int32_t width) {
  // Takes the bits from the highest of width downwards and fills each byte from bit 7. With 3 bits
  // used and a width of 6, five bits complete the byte, which is written, and the sixth becomes
  // bit 7 of the next. The width must not exceed 32, the size of value.
  for (int32_t bit = width - 1; bit >= 0; bit--) {
    p4.bits_byte |= static_cast<int32_t>((value >> bit) & 1U) << (7 - p4.bits_used);
    if (++p4.bits_used == 8) {
      int32_t byte = p4.bits_byte;
      p4.bits_used = 0;
      p4.bits_byte = 0;
      if (mem_insert(byte) == FAILED)
        return FAILED;
    }
  }
  return SUCCEEDED;
}

// --- References --------------------------------------------------------------------------

struct reference_row {
  stream_op letter;
  int kind;  // REFERENCE_ code
  // Must match what phase 3 counts for the letter, or the padding would shift the data behind it.
  int size;  // bytes
  int now;   // 0: always left to the linker
  // Empty where now is 0, since no value is written for those rows.
  const char *writing;
  const char *padding;
};

// The order of the rows does not matter, because they are found through the index. A letter may
// appear only once, as a later row would replace the earlier one there.
constexpr reference_row reference_rows[] = {
    {stream_op::REF_8, REFERENCE_8BIT, 1, 1, "Writing an 8-bit reference", "Inserting padding for an 8-bit reference"},
    {stream_op::REF_8_SECOND, REFERENCE_8BIT_SECOND, 1, 1, "Writing an 8-bit reference",
     "Inserting padding for an 8-bit reference"},
    {stream_op::REF_8_EVEN, REFERENCE_8BIT_EVEN, 1, 1, "Writing an 8-bit reference",
     "Inserting padding for an 8-bit reference"},
    {stream_op::REF_16, REFERENCE_16BIT, 2, 1, "Writing a 16-bit reference",
     "Inserting padding for a 16-bit reference"},
    {stream_op::REF_16_SECOND, REFERENCE_16BIT_SECOND, 2, 1, "Writing a 16-bit reference",
     "Inserting padding for a 16-bit reference"},
    {stream_op::REF_16_THIRD, REFERENCE_16BIT_THIRD, 2, 1, "Writing a 16-bit reference",
     "Inserting padding for a 16-bit reference"},
    {stream_op::REF_24, REFERENCE_24BIT, 3, 1, "Writing a 24-bit reference",
     "Inserting padding for a 24-bit reference"},
    {stream_op::REF_32, REFERENCE_32BIT, 4, 1, "Writing a 32-bit reference",
     "Inserting padding for a 32-bit reference"},
    {stream_op::REF_CP1610_ADDRESS, REFERENCE_CP1610_ADDRESS, 2, 1, "Writing a CP1610 address reference",
     "Inserting padding for a CP1610 address reference"},
    {stream_op::REF_CP1610_BRANCH, REFERENCE_CP1610_BRANCH, 4, 0, "", "Inserting padding for a CP1610 branch/jump"},
    {stream_op::REF_13, REFERENCE_13BIT, 2, 1, "Writing a 13-bit reference",
     "Inserting padding for a 13-bit reference"},
    {stream_op::REF_10, REFERENCE_10BIT, 2, 1, "Writing a 10-bit reference",
     "Inserting padding for a 10-bit reference"},
    {stream_op::REF_NBIT, REFERENCE_NBIT, 1, 1, "Writing an n-bit reference",
     "Inserting padding for an n-bit reference"},
    {stream_op::REF_8_BRANCH, REFERENCE_8BIT_BRANCH, 1, 0, "", "Inserting padding for an 8-bit branch"},
    {stream_op::REF_12_BRANCH, REFERENCE_12BIT_BRANCH, 2, 0, "", "Inserting padding for a 12-bit branch"},
    {stream_op::REF_PC_RELATIVE, REFERENCE_PC_RELATIVE, 1, 0, "", "Inserting padding for a PC-relative reference"},
};

// The row of each op (its index plus one; 0 for none), so that phase 4 finds
// a command's row in one step.
template <typename row_type, size_t count>
struct row_index {
  // An entry is one byte and holds the row's index plus one, so a table can have at most 255 rows.
  uint8_t by_op[256];
  // The table is cleared first, so a letter without a row keeps 0.
  constexpr explicit row_index(const row_type (&rows)[count]) : by_op() {
    for (size_t i = 0; i < count; i++)
      by_op[static_cast<unsigned char>(rows[i].letter)] = static_cast<uint8_t>(i + 1);
  }
};
constexpr row_index reference_row_index(reference_rows);

// The cast to unsigned char keeps the index within the 256 entries. Null tells handle_command that
// the letter is no reference.
const reference_row *find_reference_row(stream_op letter) {
  const int at = reference_row_index.by_op[static_cast<unsigned char>(letter)];
  return at == 0 ? nullptr : &reference_rows[at - 1];
}

// Writes a value that is already known in the form its row asks for. The default goes out high
// byte first, while the 13-bit, 10-bit and swapped 16-bit forms go out low byte first.
int write_reference_value(const reference_row &row, int32_t extra, int32_t value, const std::string &name) {
  describe(row.writing);
  uint32_t bits = static_cast<uint32_t>(value);
  switch (row.letter) {
    case stream_op::REF_8:
    case stream_op::REF_8_SECOND:
      return mem_insert(value & 0xFF);
    case stream_op::REF_8_EVEN:
      // The byte holds half the address, so $42 is written as $21 and an odd address cannot be
      // expressed.
      if ((value & 1) != 0) {
        console_print(0, "%s:%d: INTERNAL_PHASE_2: The RAM address must be even.\n", file_name(), p4.line);
        return FAILED;
      }
      return mem_insert((value / 2) & 0xFF);
    case stream_op::REF_16:
      // The mark serves one reference and is cleared with it; left set, it would swap the next one
      // too. $1234 goes out as $34, $12.
      if (p4.swap_next) {
        p4.swap_next = 0;
        return mem_insert(value & 0xFF) == FAILED ? FAILED : mem_insert((value >> 8) & 0xFF);
      }
      return write_value(bits, 2);
    case stream_op::REF_13:
      // The second byte has room for 5 value bits below the 3 bits of extra. $1234 with extra 5
      // gives $34, then $12 | $A0 = $B2.
      if (value < 0 || value > 8191) {
        console_print(0, "%s:%d: INTERNAL_PHASE_2: Reference value of \"%s\" (%d) is out of 13-bit range.\n",
                      file_name(), p4.line, name.c_str(), value);
        return FAILED;
      }
      return mem_insert(value & 0xFF) == FAILED ? FAILED : mem_insert(((value >> 8) | (extra << 5)) & 0xFF);
    case stream_op::REF_10:
      // Here extra is not shifted and must already sit in its place: $2A5 with extra $48 gives
      // $A5, then $02 | $48 = $4A.
      if (value < 0 || value > 1023) {
        console_print(0, "%s:%d: INTERNAL_PHASE_2: Value ($%x) of \"%s\" is too much to be a 10-bit value.\n",
                      file_name(), p4.line, bits, name.c_str());
        return FAILED;
      }
      return mem_insert(value & 0xFF) == FAILED ? FAILED : mem_insert((((value >> 8) & 3) | extra) & 0xFF);
    case stream_op::REF_NBIT:
      // extra is the width, so 3 accepts the values 0 to 7. Its own range is tested first, which
      // keeps the shift valid.
      if (extra < 1 || extra > 7 || value < 0 || value >= (1 << extra)) {
        console_print(0, "%s:%d: INTERNAL_PHASE_2: Value ($%x) of \"%s\" is too much to be a %d-bit value.\n",
                      file_name(), p4.line, bits, name.c_str(), extra);
        return FAILED;
      }
      return mem_insert(value);
    default:
      return write_value(bits, row.size);
  }
}

// The record is made before any byte goes out, so its address is that of the first byte to fill
// in. What the linker needs from extra is kept in special or bit_count.
int leave_reference(const reference_row &row, int32_t extra, const std::string &name) {
  unknown_reference *ref = new_unknown_reference(row.kind, name);
  if (ref == nullptr)
    return FAILED;
  describe(row.padding);
  switch (row.letter) {
    case stream_op::REF_16:
      // The value 4 in special marks a swapped reference, the same number that
      // write_calculation_value tests in a stack's special_kind. The mark is cleared here too, as
      // it serves one reference.
      if (p4.swap_next) {
        ref->special = 4;
        p4.swap_next = 0;
      }
      break;
    case stream_op::REF_CP1610_BRANCH:
      ref->special = extra;
      break;
    // With extra 5 the two bytes become $00 and $A0, and the record itself does not carry extra.
    case stream_op::REF_13:
      // The fixed top bits go into the bytes as data.
      return mem_insert(0) == FAILED ? FAILED : mem_insert((extra << 5) & 0xFF);
    case stream_op::REF_10:
      ref->special = extra;
      break;
    case stream_op::REF_NBIT:
      ref->bit_count = extra;
      break;
    // The low four bits of extra are kept in the record and also written as the top of the first
    // byte: extra 9 gives $90, followed by one byte of padding.
    case stream_op::REF_12_BRANCH:
      ref->special = extra & 15;
      return mem_insert((extra << 4) & 0xFF) == FAILED ? FAILED : mem_insert_padding();
    case stream_op::REF_PC_RELATIVE:
      ref->special = extra;
      break;
    default:
      break;
  }
  return write_padding(row.size);
}

// handle_command has already found the row, so the lookup cannot give null. The namespace is
// settled first, because the definition is searched under the final name. Rows with now set to 0
// skip that search and go to the linker even when the name has a known value.
int handle_reference(const stream_record &r) {
  const reference_row &row = *find_reference_row(r.letter);
  // A command that carries no number gets 0 here, so an old number in the record is not used.
  int32_t extra = r.number_count > 0 ? r.numbers[0] : 0;
  std::string name = r.name;
  if (add_namespace_to_reference(&name) == FAILED)
    return FAILED;
  if (row.now) {
    definition *def = referenced_definition(name);
    if (def != nullptr && def->kind == DEFINITION_KIND_VALUE)
      return write_reference_value(row, extra, double_to_int32(def->value), name);
    if (def != nullptr && def->kind == DEFINITION_KIND_STRING)
      return report_string_reference(name);
  }
  return leave_reference(row, extra, name);
}

// --- Calculations --------------------------------------------------------------------

struct calculation_row {
  stream_op letter;
  int kind;  // CALCULATION_ code
  // Serves as the length of the padding and, for the plain forms, of the value. An assertion has 0
  // because it puts no bytes in the output.
  int size;
  const char *writing;
  const char *padding;
};

// The branch row has no text for writing, since handle_calculation leaves it to the linker in each
// case. As in reference_rows, a letter may appear only once.
constexpr calculation_row calculation_rows[] = {
    {stream_op::CALC_8, CALCULATION_8BIT, 1, "Writing an 8-bit computation",
     "Inserting padding for an 8-bit computation"},
    {stream_op::CALC_8_EVEN, CALCULATION_8BIT_EVEN, 1, "Writing an 8-bit computation",
     "Inserting padding for an 8-bit computation"},
    {stream_op::CALC_16, CALCULATION_16BIT, 2, "Writing a 16-bit computation",
     "Inserting padding for a 16-bit computation"},
    {stream_op::CALC_16_SECOND, CALCULATION_16BIT_SECOND, 2, "Writing a 16-bit computation",
     "Inserting padding for a 16-bit computation"},
    {stream_op::CALC_24, CALCULATION_24BIT, 3, "Writing a 24-bit computation",
     "Inserting padding for a 24-bit computation"},
    {stream_op::CALC_32, CALCULATION_32BIT, 4, "Writing a 32-bit computation",
     "Inserting padding for a 32-bit computation"},
    {stream_op::CALC_13, CALCULATION_13BIT, 2, "Writing a 13-bit computation",
     "Inserting padding for a 13-bit computation"},
    {stream_op::CALC_10, CALCULATION_10BIT, 2, "Writing a 10-bit computation",
     "Inserting padding for a 10-bit computation"},
    {stream_op::CALC_7, CALCULATION_7BIT, 1, "Writing a 7-bit computation",
     "Inserting padding for a 7-bit computation"},
    {stream_op::CALC_CP1610_ADDRESS, CALCULATION_CP1610_ADDRESS, 2, "Writing a CP1610 address computation",
     "Inserting padding for a CP1610 address computation"},
    {stream_op::CALC_CP1610_BRANCH, CALCULATION_CP1610_BRANCH, 4, "",
     "Inserting padding for a CP1610 branch/jump computation"},
    {stream_op::ASSERT, CALCULATION_ASSERT, 0, "", ""},
};

constexpr row_index calculation_row_index(calculation_rows);

const calculation_row *find_calculation_row(stream_op letter) {
  const int at = calculation_row_index.by_op[static_cast<unsigned char>(letter)];
  return at == 0 ? nullptr : &calculation_rows[at - 1];
}

// Child label, macro context and namespace for every label item.
int prepare_stack_names(stack *s) {
  // Changes the items in place and must run before resolve_items, so that they are looked up under
  // their final names. Items that are not labels are passed over.
  for (int32_t i = 0; i < s->item_count; i++) {
    stack_item *item = &s->stack_items[i];
    if (item->type != ITEM_KIND_LABEL)
      continue;
    std::string name = item->string;
    int was_child = 0;
    if (mangle_label(&name, current_label_context->parents, &was_child, p4.file_id, p4.line) == FAILED ||
        add_label_context(&name, p4.file_id, p4.line) == FAILED || add_namespace_to_reference(&name) == FAILED)
      return FAILED;
    // A longer name is cut at MAX_NAME_LENGTH. The comparison below also looks at the character
    // after the new name, so an old text that only begins with it is replaced as well.
    size_t length = name.size() < static_cast<size_t>(MAX_NAME_LENGTH) ? name.size() : MAX_NAME_LENGTH;
    // A name that stays as it was keeps its text.
    if (std::strncmp(item->string, name.data(), length) != 0 || item->string[length] != 0)
      set_item_string(item, name.data(), length);
  }
  return SUCCEEDED;
}

// A defined calculation is placed through a stack that refers to it; its
// labels count as this stack's own.
bool stack_has_label(const stack *s) { return stack_holds_label(s); }

// Stamps the stack with the current place, so it must be called before the bytes are written. The
// assertion flag changes only the wording of the message.
stack *placed_stack(int32_t id, int assertion) {
  stack *s = stack_get(id, 0);
  if (s == nullptr) {
    if (assertion)
      console_print(0,
                    "%s:%d: INTERNAL_PHASE_2: Could not find assertion stack number %d. ZEB corruption detected. "
                    "Please send a bug report!\n",
                    file_name(), p4.line, id);
    else
      console_print(0,
                    "%s:%d: INTERNAL_PHASE_2: Could not find computation stack number %d. ZEB corruption detected. "
                    "Please send a bug report!\n",
                    file_name(), p4.line, id);
    return nullptr;
  }
  s->address = current_address();
  s->base = p4.base;
  s->bank = current_bank();
  s->slot = current_slot();
  return s;
}

// A stack computed now is marked so that it is not written to the output.
int compute_now(stack *s, int32_t *value) {
  // Callers first make sure that resolve_items returned 1. The mark and the value are set only
  // after the computation has succeeded.
  double result = 0;
  if (compute_stack(s, s->item_count, &result) == FAILED)
    return FAILED;
  s->in_function_body = 1;
  *value = double_to_int32(result);
  return SUCCEEDED;
}

// The counterpart of write_reference_value for stacks, with top in the role of extra. The swap is
// read from the stack's own special_kind, not from p4.swap_next.
int write_calculation_value(const calculation_row &row, stack *s, int32_t top, bool has_label, int32_t value) {
  describe(row.writing);
  uint32_t bits = static_cast<uint32_t>(value);
  switch (row.letter) {
    case stream_op::CALC_8:
      return mem_insert(value & 0xFF);
    case stream_op::CALC_8_EVEN:
      if ((value & 1) != 0) {
        console_print(0, "%s:%d: INTERNAL_PHASE_2: The RAM address must be even.\n", file_name(), p4.line);
        return FAILED;
      }
      return mem_insert((value / 2) & 0xFF);
    case stream_op::CALC_16:
    case stream_op::CALC_16_SECOND:
      if (s->special_kind == 4)
        return mem_insert(value & 0xFF) == FAILED ? FAILED : mem_insert((value >> 8) & 0xFF);
      return write_value(bits, 2);
    case stream_op::CALC_13:
      // 8191 is the largest value 13 bits can hold. $0FFF with top 2 gives $FF, then $0F | $40 =
      // $4F.
      if (value < 0 || value > 8191) {
        console_print(0, "%s:%d: INTERNAL_PHASE_2: Reference value of %d is out of 13-bit range.\n", file_name(),
                      p4.line, value);
        return FAILED;
      }
      return mem_insert(value & 0xFF) == FAILED ? FAILED : mem_insert(((value >> 8) | (top << 5)) & 0xFF);
    case stream_op::CALC_10:
      // top is or-ed in without a shift, as extra is for a 10-bit reference.
      if (value < 0 || value > 1023) {
        console_print(0, "%s:%d: Value ($%x) of a stack calculation is too much to be a 10-bit value.\n", file_name(),
                      p4.line, bits);
        return FAILED;
      }
      return mem_insert(value & 0xFF) == FAILED ? FAILED : mem_insert((((value >> 8) & 3) | top) & 0xFF);
    case stream_op::CALC_7:
      if (value < 0 || value > 127) {
        console_print(0, "%s:%d: Value ($%x) of a stack calculation is too much to be a 7-bit value.\n", file_name(),
                      p4.line, bits);
        return FAILED;
      }
      return mem_insert(value);
    case stream_op::CALC_CP1610_ADDRESS:
      // With a label in it the result is halved before it is written, so $5002 becomes $2801 and
      // an odd one is refused. A calculation of plain numbers is written as it stands.
      if (has_label) {
        if ((value & 1) != 0) {
          console_print(0, "%s:%d: INTERNAL_PHASE_2: CP1610 label address $%x must be even.\n", file_name(), p4.line,
                        bits);
          return FAILED;
        }
        return write_value(static_cast<uint32_t>(value / 2), 2);
      }
      return write_value(bits, 2);
    default:
      return write_value(bits, row.size);
  }
}

// position is set for stacks left to the linker, here and in handle_bits; a stack computed now
// gets its mark in compute_now instead.
int leave_calculation(const calculation_row &row, stack *s, int32_t top) {
  s->position = 1;
  describe(row.padding);
  if (row.letter == stream_op::CALC_13)
    return mem_insert(0) == FAILED ? FAILED : mem_insert((top << 5) & 0xFF);
  return write_padding(row.size);
}

// handle_command has already found the row. The stack is stamped with its place, gets its final
// names and its special_kind, and only then is it decided whether it is computed now or left.
int handle_calculation(const stream_record &r) {
  const calculation_row &row = *find_calculation_row(r.letter);
  bool two_fields =
      r.letter == stream_op::CALC_CP1610_BRANCH || r.letter == stream_op::CALC_13 || r.letter == stream_op::CALC_10;
  // Commands with two fields carry the extra bits first and the stack's id second; the others
  // carry just the id.
  int32_t top = two_fields ? r.numbers[0] : 0;
  stack *s = placed_stack(two_fields ? r.numbers[1] : r.numbers[0], r.letter == stream_op::ASSERT);
  if (s == nullptr)
    return FAILED;
  s->type = row.kind;
  if (prepare_stack_names(s) == FAILED)
    return FAILED;
  // Taken before resolve_items works on the items, because special_kind and the form of a CP1610
  // address depend on it.
  bool has_label = stack_has_label(s);
  switch (r.letter) {
    case stream_op::CALC_8:
    case stream_op::CALC_8_EVEN:
      s->special_kind = p4.special_value;
      break;
    case stream_op::CALC_10:
      s->special_kind = top;
      break;
    case stream_op::CALC_CP1610_ADDRESS:
      // The bit $40 marks a calculation without a label.
      s->special_kind = has_label ? 0 : 0x40;
      break;
    case stream_op::CALC_CP1610_BRANCH:
      // The same $40 bit is joined to top and cut to one byte: top $03 without a label gives $43.
      s->special_kind = (top | (has_label ? 0 : 0x40)) & 0xFF;
      break;
    case stream_op::CALC_16:
    case stream_op::CALC_16_SECOND:
      break;  // a byte-swap mark stays
    default:
      s->special_kind = 0;
      break;
  }
  // Assertions are decided by the linker; branches and jumps are always
  // left to it, even with a known target.
  if (r.letter == stream_op::ASSERT)
    return SUCCEEDED;
  if (r.letter == stream_op::CALC_CP1610_BRANCH)
    return leave_calculation(row, s, top);
  // A result other than 1 means that the stack cannot be computed yet, so room is left for the
  // linker.
  if (resolve_items(s->stack_items, s->item_count) != 1)
    return leave_calculation(row, s, top);
  int32_t value = 0;
  if (compute_now(s, &value) == FAILED)
    return FAILED;
  return write_calculation_value(row, s, top, has_label, value);
}

// The first number is either the end mark or the width of a field. For a field, bits_kind tells
// whether the value comes from a number, a name or a stack.
int handle_bits(const stream_record &r) {
  // Writes a partly filled byte with its unused low bits at 0. When the fields ended on a byte
  // boundary nothing is pending, so no extra byte follows.
  if (r.numbers[0] == BITS_FINISH) {
    int32_t byte = p4.bits_byte;
    bool pending = p4.bits_used > 0;
    p4.bits_used = 0;
    p4.bits_byte = 0;
    return pending ? mem_insert(byte) : SUCCEEDED;
  }
  int32_t width = r.numbers[0];
  if (r.bits_kind == bits_op::VALUE) {
    describe("Writing .BITS' bits");
    return put_bits(static_cast<uint32_t>(r.numbers[1]), width);
  }
  if (r.bits_kind == bits_op::LABEL) {
    std::string name = r.name;
    if (add_namespace_to_reference(&name) == FAILED)
      return FAILED;
    definition *def = referenced_definition(name);
    if (def != nullptr && def->kind == DEFINITION_KIND_VALUE) {
      describe("Writing .BITS' bits");
      return put_bits(static_cast<uint32_t>(double_to_int32(def->value)), width);
    }
    if (def != nullptr && def->kind == DEFINITION_KIND_STRING)
      return report_string_reference(name);
    unknown_reference *ref = new_unknown_reference(REFERENCE_BITS, name);
    if (ref == nullptr)
      return FAILED;
    // Taken before put_bits moves on. A position of 3 means that the field starts at bit 4 of the
    // byte being gathered; that byte is not written yet, so the address stored in the record is
    // its own.
    ref->bit_position = p4.bits_used;
    ref->bit_count = width;
    describe("Inserting padding for a .BITS reference");
    // Zero bits are used instead of $CD, because neighbouring fields may share the same byte.
    return put_bits(0, width);
  }
  stack *s = placed_stack(r.numbers[1], 0);
  if (s == nullptr)
    return FAILED;
  s->type = CALCULATION_BITS;
  s->special_kind = 0;
  s->bit_offset = p4.bits_used;
  s->bit_count = width;
  if (prepare_stack_names(s) == FAILED)
    return FAILED;
  // The same choice as in handle_calculation: computed and written now, or marked and left with
  // zero bits.
  if (resolve_items(s->stack_items, s->item_count) == 1) {
    int32_t value = 0;
    if (compute_now(s, &value) == FAILED)
      return FAILED;
    describe("Writing .BITS' bits");
    return put_bits(static_cast<uint32_t>(value), width);
  }
  s->position = 1;
  describe("Inserting padding for .BITS' bits");
  return put_bits(0, width);
}

// --- Positions, sections and the rest ----------------------------------------------

int write_fill(const stream_record &r) {
  // The numbers are the count and then the value. A 16-bit fill of 3 times $1234 writes six bytes,
  // and a count of 0 or less writes none.
  int32_t count = r.numbers[0];
  uint32_t value = static_cast<uint32_t>(r.numbers[1]);
  int size = r.letter == stream_op::FILL_8    ? 1
             : r.letter == stream_op::FILL_16 ? 2
             : r.letter == stream_op::FILL_24 ? 3
                                              : 4;
  describe(size == 1   ? "Writing a byte"
           : size == 2 ? "Writing a 16-bit value"
           : size == 3 ? "Writing a 24-bit value"
                       : "Writing a 32-bit value");
  for (int32_t i = 0; i < count; i++)
    if (write_value(value, size) == FAILED)
      return FAILED;
  return SUCCEEDED;
}

// The numbers are the file's index, the swap mode, the offset and the length. The range is checked
// before the pointer is made, and negative numbers are ruled out before the sum, which is formed
// as size_t so that it cannot overflow int32_t.
int write_incbin(const stream_record &r) {
  int32_t id = r.numbers[0];
  int32_t swap = r.numbers[1];
  int32_t offset = r.numbers[2];
  int32_t length = r.numbers[3];
  if (id < 0 || static_cast<size_t>(id) >= incbin_files.size() || offset < 0 || length < 0 ||
      static_cast<size_t>(offset) + static_cast<size_t>(length) > incbin_files[static_cast<size_t>(id)].data.size()) {
    console_print(0,
                  "%s:%d: INTERNAL_PHASE_2: Could not read enough elements from the internal data stream. Please "
                  "submit a bug report!\n",
                  file_name(), p4.line);
    return FAILED;
  }
  const uint8_t *data = incbin_files[static_cast<size_t>(id)].data.data() + offset;
  describe("Writing .INCBIN data");
  // Each pair of bytes changes places: 1, 2, 3, 4 goes out as 2, 1, 4, 3.
  if (swap == 1) {
    for (int32_t i = 0; i + 1 < length; i += 2)
      if (mem_insert(data[i + 1]) == FAILED || mem_insert(data[i]) == FAILED)
        return FAILED;
    return SUCCEEDED;
  }
  for (int32_t i = 0; i < length; i++)
    if (mem_insert(data[i]) == FAILED)
      return FAILED;
  return SUCCEEDED;
}

// Sections that phase 3 discarded are not opened: being empty, their
// commands up to the "s" are no data.
int open_section(const stream_record &r) {
  // The index was rebuilt in reset_phase4; an id it does not hold fails the run.
  section_record *s = p4_sections.find(r.numbers[0]);
  if (s == nullptr) {
    console_print(0, "%s:%d: INTERNAL_PHASE_2: Section %d has gone missing! Please submit a bug report!\n", file_name(),
                  p4.line, r.numbers[0]);
    return FAILED;
  }
  p4.saved_pc = p4.pc;
  // With a discarded section p4.section stays null, so the matching end command leaves the
  // position as it is.
  if (!s->alive)
    return SUCCEEDED;
  // A base of -1 means that the section has none of its own, and the outer base stays in force.
  // Otherwise close_section brings the outer base back.
  if (s->base != -1) {
    p4.base_saved = 1;
    p4.saved_base = p4.base;
    p4.base = s->base;
  }
  int32_t size = s->data_size;
  uint8_t fill = 0;
  // 10 bytes of data in a section declared with 16 get an image of 16 bytes, all set to the fill
  // value before the data covers the first 10. Data that exceeds the declared size fails the run.
  // Without a declared size the image starts as zeros.
  if (s->size_given) {
    if (size > s->size) {
      console_print(0, "%s: INTERNAL_PHASE_2: Section \"%s\" (size %d) doesn't fit into the specified %d bytes.\n",
                    file_name(), s->name.c_str(), size, s->size);
      return FAILED;
    }
    if (size < s->size) {
      size = s->size;
      fill = static_cast<uint8_t>(emptyfill);
    }
  }
  if (size < 0)
    size = 0;
  // From here on data_size is the length of the image, including any fill up to the declared size.
  s->data_size = size;
  s->image.assign(static_cast<size_t>(size), fill);
  // Switches new_unknown_reference to the bank header list until the section closes.
  if (s->name == "BANKHEADER")
    p4.bankheader = 1;
  if (r.letter == stream_op::SECTION_AT)
    s->start_address = r.numbers[1];
  p4.section = s;
  p4.section_offset = 0;
  return SUCCEEDED;
}

// After 32 bytes in a section opened at pc $100, the pc stays at $120 if the section advances the
// origin. Otherwise it returns to $100, and the ROM and CPU addresses are derived from it again.
void close_section() {
  if (p4.base_saved) {
    p4.base = p4.saved_base;
    p4.base_saved = 0;
  }
  section_record *s = p4.section;
  p4.section = nullptr;
  p4.bankheader = 0;
  if (s != nullptr && !s->advance_origin) {
    p4.pc = p4.saved_pc;
    recompute_addresses();
  }
}

// The first number is a distance from the instance's start, or its length at the start and end
// marks; the second is the mark. The start must come first, because the later commands count from
// instance_start.
int struct_position(const stream_record &r) {
  int32_t offset = r.numbers[0];
  int32_t marker = r.numbers[1];
  int32_t position = p4.section != nullptr ? p4.section_offset : p4.rom_address;
  if (marker == STRUCT_INSTANCE_START) {
    p4.instance_start = position;
    // In a section the whole instance gets the fill value in advance, so bytes that no field
    // writes keep it. The position does not move, and bytes beyond the image are left out.
    if (p4.section != nullptr)
      for (int32_t i = 0; i < offset; i++) {
        size_t at = static_cast<size_t>(p4.section_offset) + static_cast<size_t>(i);
        if (p4.section_offset + i >= 0 && at < p4.section->image.size())
          p4.section->image[at] = static_cast<uint8_t>(emptyfill);
      }
    return SUCCEEDED;
  }
  int32_t target = p4.instance_start + offset;
  if (marker == STRUCT_INSTANCE_END) {
    // The sum is formed in 64 bits, so that a large offset cannot wrap around and pass the test.
    if (p4.section == nullptr && (static_cast<int64_t>(p4.instance_start) + offset > rom_size)) {
      console_print(0,
                    "%s:%d: INTERNAL_PHASE_2: .DSTRUCT ($%x + $%x = $%x bytes) does not fit into the ROM "
                    "($%x bytes).\n",
                    file_name(), p4.line, static_cast<unsigned>(p4.instance_start), static_cast<unsigned>(offset),
                    static_cast<unsigned>(p4.instance_start + offset), static_cast<unsigned>(rom_size));
      return FAILED;
    }
    // An instance of 8 bytes that began at 100 and was written up to 105 has 105 to 107 left to
    // pass over. A position already beyond the end goes on to the plain move below.
    if (position < target) {
      // Outside sections the bytes the instance left unwritten become data
      // holding the fill value.
      for (; position < target; position++) {
        if (p4.section == nullptr && position >= 0 && static_cast<size_t>(position) < rom_usage.size() &&
            rom_usage[static_cast<size_t>(position)] == 0) {
          rom_image[static_cast<size_t>(position)] = static_cast<uint8_t>(emptyfill);
          // 2 is the mark that mem_insert sets for data, where padding leaves 1.
          rom_usage[static_cast<size_t>(position)] = 2;
          note_rom_use(static_cast<size_t>(position), static_cast<size_t>(position) + 1);
        }
        move_position(1);
      }
      return SUCCEEDED;
    }
  }
  // Fields are placed from the instance's start, so the move may go backwards: from 106 to offset
  // 2 of an instance at 100 is a move of -4.
  move_position(target - position);
  return SUCCEEDED;
}

// The parent of a child label is looked up where phase 3 put the entry.
label_entry *find_label_entry(const std::string &name) {
  void *found = nullptr;
  // Only the first dot separates the namespace, so gfx.init is looked up as init in gfx. If that
  // finds nothing, the whole name is tried in the maps below.
  size_t dot = name.find('.');
  if (dot != std::string::npos && namespaces_map != nullptr &&
      map_find(namespaces_map, name.substr(0, dot).c_str(), &found) == 0) {
    namespace_record *ns = static_cast<namespace_record *>(found);
    if (ns->label_map != nullptr && map_find(ns->label_map, name.substr(dot + 1).c_str(), &found) == 0)
      return static_cast<label_entry *>(found);
  }
  // An open section is searched before the global labels, so its own entry is found ahead of a
  // global one of the same name.
  if (p4.section != nullptr) {
    if (p4.section->name_space != nullptr && p4.section->name_space->label_map != nullptr &&
        map_find(p4.section->name_space->label_map, name.c_str(), &found) == 0)
      return static_cast<label_entry *>(found);
    if (p4.section->label_map != nullptr && map_find(p4.section->label_map, name.c_str(), &found) == 0)
      return static_cast<label_entry *>(found);
  }
  if (global_labels_map != nullptr && map_find(global_labels_map, name.c_str(), &found) == 0)
    return static_cast<label_entry *>(found);
  return nullptr;
}

int handle_label(const stream_record &r) {
  // Phase 3 gives anonymous labels no parent role and no namespace.
  if (is_anonymous_label(r.name))
    return SUCCEEDED;
  // No entry is made and no byte written, since phase 3 made the label. What remains is to keep
  // the parents up to date, so that later child names are completed in the same way.
  std::string name = r.name;
  int was_child = 0;
  if (mangle_label(&name, current_label_context->parents, &was_child, p4.file_id, p4.line) == FAILED)
    return FAILED;
  // The same conditions as in define_label of phase 3; with others the entry would be looked up
  // under a name it does not have.
  if (!was_child && !p4.name_space.empty() && (p4.section == nullptr || p4.section->name_space == nullptr) &&
      add_namespace(&name, p4.name_space, p4.file_id, p4.line) == FAILED)
    return FAILED;
  // The parents of the innermost label context, as phase 3 keeps them: an
  // isolating macro's body starts without any.
  label_entry **parents = current_label_context->parents;
  int level = child_label_level(r.name);
  for (int deeper = level + 1; deeper < 10; deeper++)
    parents[deeper] = nullptr;
  // When no entry is found, the slot becomes null, as if there were no parent at this level.
  if (level < 10)
    parents[level] = find_label_entry(name);
  return SUCCEEDED;
}

// Tests the same flags as phase 3, so the contexts nest alike. A macro that cannot be found is
// passed over, because phase 3 has already failed on it.
int macro_boundary(const stream_record &r) {
  const macro_record *macro = find_macro_by_id(r.numbers[0]);
  if (macro == nullptr || (!macro->isolate_local && !macro->isolate_unnamed))
    return SUCCEEDED;
  if (r.letter == stream_op::MACRO_END) {
    pop_label_context();
    return SUCCEEDED;
  }
  if (push_label_context(macro) == FAILED) {
    console_print(0, "%s:%d: Out of memory while allocating a new label context.\n", file_name(), p4.line);
    return FAILED;
  }
  return SUCCEEDED;
}

// Sets simple state directly and passes the rest to the writers. Letters without a case are looked
// up among the references, then the calculations, which is why those handlers can rely on having a
// row.
int handle_command(const stream_record &r) {
  switch (r.letter) {
    case stream_op::LINE:
      p4.line = r.numbers[0];
      return SUCCEEDED;
    case stream_op::FILE_ID:
      p4.file_id = r.numbers[0];
      return SUCCEEDED;
    case stream_op::NAMESPACE:
      p4.name_space = r.numbers[0] == NAMESPACE_NONE ? "" : r.name;
      return SUCCEEDED;
    case stream_op::BASE:
      p4.base = r.numbers[0];
      return SUCCEEDED;
    case stream_op::SPECIAL_VALUE:
      p4.special_value = r.numbers[0];
      return SUCCEEDED;
    case stream_op::SWAP_NEXT:
      p4.swap_next = 1;
      return SUCCEEDED;
    case stream_op::MACRO_START:
    case stream_op::MACRO_END:
      return macro_boundary(r);
    case stream_op::BANK_SLOT:
      p4.bank = r.numbers[0];
      p4.slot = r.numbers[1];
      // Only banks with sizes of their own change bank_size here; with one size for all banks it
      // was set in reset_phase4. The pc is kept and applied to the new bank and slot.
      if (!rom_bank_size_given && p4.bank >= 0 && static_cast<size_t>(p4.bank) < bank_sizes.size())
        p4.bank_size = bank_sizes[static_cast<size_t>(p4.bank)];
      recompute_addresses();
      return SUCCEEDED;
    case stream_op::ORIGIN:
      p4.pc = r.numbers[0];
      recompute_addresses();
      return SUCCEEDED;
    case stream_op::SECTION:
    case stream_op::SECTION_AT:
      return open_section(r);
    case stream_op::SECTION_END:
      close_section();
      return SUCCEEDED;
    case stream_op::LABEL:
      return handle_label(r);
    case stream_op::BYTE:
      describe("Writing a byte");
      return mem_insert(r.numbers[0] & 0xFF);
    case stream_op::WORD:
      describe("Writing a 16-bit value");
      return write_word(static_cast<uint32_t>(r.numbers[0]));
    case stream_op::VALUE_24:
      describe("Writing a 24-bit value");
      return write_value(static_cast<uint32_t>(r.numbers[0]), 3);
    case stream_op::VALUE_32:
      describe("Writing a 32-bit value");
      return write_value(static_cast<uint32_t>(r.numbers[0]), 4);
    case stream_op::FILL_8:
    case stream_op::FILL_16:
    case stream_op::FILL_24:
    case stream_op::FILL_32:
      return write_fill(r);
    case stream_op::SKIP:
      // Moves without writing, so skipped ROM bytes keep their contents and their usage mark.
      move_position(r.numbers[0]);
      return SUCCEEDED;
    case stream_op::INCBIN:
      return write_incbin(r);
    case stream_op::STRUCT_POSITION:
      return struct_position(r);
    case stream_op::BITS:
      return handle_bits(r);
    default:
      break;
  }
  if (find_reference_row(r.letter) != nullptr)
    return handle_reference(r);
  if (find_calculation_row(r.letter) != nullptr)
    return handle_calculation(r);
  // Y, g, Z, E, G, J, j, P, p and unknown letters carry nothing for phase 4.
  return SUCCEEDED;
}

// Starts in bank 0 and slot 0 at pc 0. If no bank size is known it stays 0, and check_bounds then
// refuses any write outside sections. The section index is built here because open_section looks
// sections up by id.
void reset_phase4() {
  p4 = phase4_state{};
  if (rom_bank_size_given)
    p4.bank_size = rom_bank_size;
  else if (!bank_sizes.empty())
    p4.bank_size = bank_sizes[0];
  recompute_addresses();
  reset_label_contexts();
  p4_sections.build();
  description_buffer[0] = 0;
  // Labels stay labels from here on: their addresses are the linker's.
  allow_label_address_lookup = 0;
}

}  // namespace

// Puts one byte at the current position and moves on by one; on failure the position stays. In a
// section only the image changes, not the ROM or its usage marks.
int mem_insert(int32_t byte) {
  uint8_t value = static_cast<uint8_t>(byte);
  if (p4.section != nullptr) {
    if (check_section_room("MEM_INSERT") == FAILED)
      return FAILED;
    p4.section->image[static_cast<size_t>(p4.section_offset)] = value;
    move_position(1);
    return SUCCEEDED;
  }
  if (check_bounds("MEM_INSERT") == FAILED)
    return FAILED;
  size_t at = static_cast<size_t>(p4.rom_address);
  // Writing a different value over a used byte is reported but still takes effect, and the phase
  // goes on. The same value again is accepted without a message.
  if (rom_usage[at] != 0 && rom_image[at] != value) {
    console_print(0, "MEM_INSERT: %d. write into $%.8x (old: $%.2x, new: $%.2x).\n", rom_usage[at],
                  static_cast<unsigned>(p4.rom_address), rom_image[at], value);
    print_description();
  }
  rom_image[at] = value;
  rom_usage[at] = 2;
  // The range is half open, so at to at + 1 is the one byte just written.
  note_rom_use(at, at + 1);
  move_position(1);
  return SUCCEEDED;
}

// Only a section's image receives the value $CD. Outside sections the ROM byte is left as it is
// and its usage goes from 0 to 1, while a byte already marked keeps its mark.
int mem_insert_padding() {
  if (p4.section != nullptr) {
    if (check_section_room("MEM_INSERT_PADDING") == FAILED)
      return FAILED;
    p4.section->image[static_cast<size_t>(p4.section_offset)] = 0xCD;
    move_position(1);
    return SUCCEEDED;
  }
  if (check_bounds("MEM_INSERT_PADDING") == FAILED)
    return FAILED;
  size_t at = static_cast<size_t>(p4.rom_address);
  if (rom_usage[at] == 0) {
    rom_usage[at] = 1;
    note_rom_use(at, at + 1);
  }
  move_position(1);
  return SUCCEEDED;
}

// Replays the whole stream, then runs the closing steps in order; the first one to fail ends the
// run, and the steps after it are not reached.
int internal_phase_2() {
  reset_phase4();
  if (options.verbosity >= VERBOSITY_FULL)
    console_print(1, "Internal pass 2...\n");
  // The last reader: the stream's room goes back block by block.
  stream_cursor cursor;
  // Once set, the stream cannot be read again after this loop, so another pass over it would have
  // to come earlier.
  cursor.frees_what_it_read = true;
  stream_record record;
  for (;;) {
    // A line mark, the most common command, needs no record.
    int32_t value = 0;
    const stream_op op = stream_read_short(&cursor, &value);
    if (op == stream_op::LINE) {
      // Kept up to date on this short path too, because messages and reference records take their
      // line from here.
      p4.line = value;
      continue;
    }
    // A word, the most common data, is written with no record as well.
    if (op == stream_op::WORD) {
      // The same steps as the WORD case in handle_command; a change to one has to be made in the
      // other.
      describe("Writing a 16-bit value");
      if (write_word(static_cast<uint32_t>(value)) == FAILED)
        return FAILED;
      continue;
    }
    int result = SUCCEEDED;
    if (op != stream_op{})
      stream_short_record(op, value, &record);
    else
      result = stream_read_command_slow(&cursor, &record);
    if (result == STREAM_END)
      break;
    // Passed over here, while phase 3 fails on such a command.
    if (result == STREAM_UNKNOWN_COMMAND)
      continue;
    if (result != SUCCEEDED) {
      console_print(0,
                    "%s:%d: INTERNAL_PHASE_2: Could not read enough elements from the internal data stream. Please "
                    "submit a bug report!\n",
                    file_name(), p4.line);
      return FAILED;
    }
    if (handle_command(record) == FAILED)
      return FAILED;
  }
  // The last reading of the stream is done.
  release_data_stream();
  // Has to wait for the end of the loop, when the stacks met in the stream have their place and
  // their mark.
  if (stacks_reorder() == FAILED)
    return FAILED;
  // An error that -c let phase 1 pass over still fails the run, before any
  // output is written.
  if (errors_continued)
    return FAILED;
  // A source file read after .OUTNAME named it (or one that -o names) must
  // not be written over.
  if (!options.dry_run && names_a_source_file(options.output_file_name)) {
    console_print(0, "MAIN: Input and output files share the same name!\n");
    return FAILED;
  }
  if (!options.dry_run) {
    // The output kind alone picks the writer. A dry run skips both this and the name check above.
    int written = options.output_kind == OUTPUT_KIND_LIBRARY ? write_library_file() : write_object_file();
    if (written == FAILED)
      return FAILED;
  }
  // Not tied to a dry run: the rules are written whenever they are wanted, but only after the
  // output step has succeeded.
  if (options.dependency_rules_wanted && write_dependency_rules(options.output_file_name.c_str()) == FAILED)
    return FAILED;
  if (options.verbosity >= VERBOSITY_USAGE && print_usage_report() == FAILED)
    return FAILED;
  return SUCCEEDED;
}
