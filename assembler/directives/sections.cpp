// .SECTION, .RAMSECTION and .ENDS: one record per section with the
// placement options that phases 3 and 4 act on, and the "S"/"s" commands
// around the section's contents.
#include <new>
#include <string>
#include <unordered_map>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "hashmap.h"
#include "lexer.h"
#include "source.h"

namespace {

// Guards the options that fix a place in memory or ROM. A section in a library keeps no bank,
// slot, base or origin of its own, so the handlers for those refuse at once, before reading their
// operand.
bool is_library() { return options.output_kind == OUTPUT_KIND_LIBRARY; }

// Returns FAILED so that a handler can report and leave in one statement. The message goes through
// "%s", so a percent sign in it is printed as it stands.
int refuse(const char *message) {
  report_error(error_type::DIRECTIVE_ERROR, "%s", message);
  return FAILED;
}

// The section whose option list is being read, and the origins it was given
// (applied after the options, where ORG wins over ORGA).
section_record *reading = nullptr;
// The two flags tell whether the matching value below them is current. start_reading clears the
// flags but not the values, so a value must not be used before its flag is checked.
int32_t org_given = 0;
int32_t org_value = 0;
int32_t orga_given = 0;
int32_t orga_value = 0;

// Returns null both when no file is active and when the file has no namespace, so callers need one
// test. The pointer refers into the top entry of active_files and must not be kept once that stack
// changes.
const std::string *current_file_namespace() {
  if (active_files.empty() || active_files.back().name_space.empty())
    return nullptr;
  return &active_files.back().name_space;
}

// "namespace.name" with the current file's namespace; no change without one.
int add_file_namespace(std::string *name, const char *what) {
  const std::string *name_space = current_file_namespace();
  if (name_space == nullptr)
    return SUCCEEDED;
  // The 1 counts the joining dot: "gfx" and "tiles" need 3 + 1 + 5 = 9 characters for "gfx.tiles".
  // On failure the name is left as it was.
  if (name_space->size() + 1 + name->size() > static_cast<size_t>(MAX_NAME_LENGTH)) {
    report_error(error_type::ERROR,
                 "The current file namespace \"%s\" cannot be added to %s's \"%s\" name - increase MAX_NAME_LENGTH in "
                 "shared.h and recompile ZEB.\n",
                 name_space->c_str(), what, name->c_str());
    return FAILED;
  }
  *name = *name_space + "." + *name;
  return SUCCEEDED;
}

// Every section by its current name, so that the duplicate-name checks stay
// one lookup however many sections a program has.
std::unordered_multimap<std::string, section_record *> sections_by_name;

// The key is a copy of the name at this moment. Code that changes s->name must unindex the record
// first and index it again afterwards.
void index_section_name(section_record *s) { sections_by_name.emplace(s->name, s); }

// Looks the record up by its present name, so it has to run before a rename; afterwards the old
// entry would no longer be found and would stay behind. Several records may share a name, hence
// the comparison by pointer.
void unindex_section_name(section_record *s) {
  auto range = sections_by_name.equal_range(s->name);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == s) {
      sections_by_name.erase(it);
      return;
    }
  }
}

// Pass the section itself as except when it is already in the index; otherwise it would be found
// as its own duplicate. Pass null for a record that has not been appended yet.
section_record *find_section_named(const std::string &name, const section_record *except) {
  auto range = sections_by_name.equal_range(name);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second != except)
      return it->second;
  return nullptr;
}

// Generated labels take no blanks: a quoted section name may have some.
int write_section_label(const char *prefix, const section_record *s) {
  return write_named_label(prefix, s->name.c_str());
}

// A record refused before it joined the section list.
void discard_section(section_record *s) {
  // The record owns its label map, so both go together. Use this before append_section; afterwards
  // the record belongs to the list and to the name index, and free_sections releases it.
  map_destroy(s->label_map);
  delete s;
}

// Takes the name from token_buffer, so it must run right after read_section_name, before another
// token is read. The caller owns the result until append_section; on null the error has already
// been reported.
section_record *new_section(const char *out_of_memory) {
  section_record *s = new (std::nothrow) section_record;
  if (s != nullptr)
    s->label_map = map_create();
  if (s == nullptr || s->label_map == nullptr) {
    delete s;
    report_error(error_type::DIRECTIVE_ERROR, out_of_memory, token_buffer);
    return nullptr;
  }
  s->name.assign(token_buffer, static_cast<size_t>(token_length));
  // The number is used up even if the record is later refused, so ids rise in definition order but
  // may have gaps.
  s->id = section_id_counter++;
  s->file_id = active_files.empty() ? 0 : active_files.back().file_id;
  return s;
}

// Adds at the tail, which keeps definition order and makes sections_last the section that is about
// to open. From here on a failing directive leaves the record in the list instead of deleting it.
void append_section(section_record *s) {
  if (sections_last != nullptr)
    sections_last->next = s;
  else
    sections_first = s;
  sections_last = s;
  index_section_name(s);
}

// Does nothing for a section without BASE. With current_base 0, a section that gives BASE 128 and
// then BASE 192 ends with current_base back at 0.
void restore_saved_base() {
  if (!base_saved)
    return;
  current_base = saved_base;
  saved_base = -1;
  base_saved = 0;
}

// --- Options shared by both directives, with the messages they differ in ---

int option_size() {
  int32_t size = 0;
  if (read_integer_operand(&size, "Could not parse the SIZE.\n") == FAILED)
    return FAILED;
  // Repeating the same SIZE is accepted, a different one is refused. size_given is needed because
  // no value of size itself is set aside to mean "not given".
  if (reading->size_given && reading->size != size)
    return refuse("The SIZE of the section has already been defined.\n");
  reading->size = size;
  reading->size_given = 1;
  return SUCCEEDED;
}

int option_base(const char *library_message) {
  if (is_library())
    return refuse(library_message);
  int32_t base = 0;
  if (read_integer_operand(&base, "BASE must be zero or positive.\n") == FAILED)
    return FAILED;
  if (base < 0)
    return refuse("BASE must be zero or positive.\n");
  reading->base = base;
  // A second BASE in the same section keeps the base from before the section.
  if (!base_saved) {
    saved_base = current_base;
    base_saved = 1;
  }
  // BASE takes effect at once, not just in the record, so what is read later in the section sees
  // the new base until the section is closed.
  current_base = base;
  return SUCCEEDED;
}

int option_slot(const char *library_message) {
  if (is_library())
    return refuse(library_message);
  return read_slot_operand(&reading->slot);
}

int option_window() {
  int32_t start = 0;
  int32_t end = 0;
  if (read_integer_operand(&start, "Could not parse the WINDOW starting address.\n") == FAILED ||
      read_integer_operand(&end, "Could not parse the WINDOW ending address.\n") == FAILED)
    return FAILED;
  // Start and end may be equal. The record is written after both operands are read and checked, so
  // a refused WINDOW leaves the earlier values in place.
  if (start > end) {
    report_error(error_type::DIRECTIVE_ERROR, "The start ($%.8x) of the WINDOW is bigger than the end ($%.8x).\n",
                 start, end);
    return FAILED;
  }
  reading->window_start = start;
  reading->window_end = end;
  return SUCCEEDED;
}

int option_bitwindow() {
  int32_t mask = 0;
  if (read_integer_operand(&mask, "Could not parse the BITWINDOW mask.\n") == FAILED)
    return FAILED;
  if (mask == 0)
    return refuse("BITWINDOW 0 means that the section cannot be placed anywhere...\n");
  reading->bit_window_mask = mask;
  return SUCCEEDED;
}

int option_alignment(const char *message) {
  int32_t alignment = 0;
  if (read_integer_operand(&alignment, message) == FAILED)
    return FAILED;
  // phase 3 pads to a multiple of the alignment: it must be at least 1
  if (alignment < 1)
    return refuse(message);
  reading->alignment = alignment;
  return SUCCEEDED;
}

int add_placement_link(int32_t kind) {
  const char *word = kind == 1 ? "APPENDTO" : "AFTER";
  if (get_next_token() == FAILED)
    return FAILED;
  // Copied out of token_buffer because the name is changed below and has to outlive the next
  // token.
  std::string target(token_buffer, static_cast<size_t>(token_length));
  // A leading "*:" asks for the name as written: "*:main" links to "main" whatever the file's
  // namespace, while plain "main" in a file with namespace "gfx" links to "gfx.main". The minimum
  // of three characters demands at least one after the prefix.
  if (target.size() >= 3 && target.compare(0, 2, "*:") == 0) {
    if (target.size() >= static_cast<size_t>(MAX_NAME_LENGTH + 1)) {
      report_error(error_type::DIRECTIVE_ERROR,
                   kind == 1 ? "The APPENDTO string \"%s\" is too long. Increase MAX_NAME_LENGTH in shared.h and "
                               "recompile ZEB.\n"
                             : "The AFTER string \"%s\" is too long. Increase MAX_NAME_LENGTH in shared.h and "
                               "recompile ZEB.\n",
                   target.c_str());
      return FAILED;
    }
    target.erase(0, 2);
  } else if (add_file_namespace(&target, word) == FAILED) {
    return FAILED;
  }
  // The link keeps a bare pointer to the section being read. That holds because both directives
  // append the record before they read options, and appended records live until free_sections. New
  // links go to the front, so the list runs from newest to oldest.
  placement_link *link = new (std::nothrow) placement_link{kind, reading, std::move(target), 1, placement_links};
  if (link == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR,
                 kind == 1 ? "Out of memory while allocating room for a new APPENDTO \"%s\".\n"
                           : "Out of memory while allocating room for a new AFTER \"%s\".\n",
                 token_buffer);
    return FAILED;
  }
  placement_links = link;
  return SUCCEEDED;
}

// A null library_message means that libraries may use this kind. The kind is simply overwritten,
// so of several kind keywords on one line the last one counts.
int set_kind(int32_t kind, const char *library_message) {
  if (library_message != nullptr && is_library())
    return refuse(library_message);
  reading->kind = kind;
  return SUCCEEDED;
}

int option_returnorg() {
  reading->advance_origin = 0;
  return SUCCEEDED;
}

int option_keep() {
  reading->keep = 1;
  return SUCCEEDED;
}

// --- .SECTION options ----------------------------------------------------------

int section_namespace() {
  // NAMESPACE at the end of the line is told apart from a failed read, because it needs its own
  // message here, whereas FAILED is just passed on.
  const int read = read_label_word();
  if (read == FAILED)
    return FAILED;
  if (read == NUMBER_END_OF_LINE)
    return refuse("NAMESPACE needs a name.\n");
  std::string name = label_text;
  // Removes one pair of quotes: the five characters "gfx" with quotes become the three of gfx. The
  // size test keeps a single quote character from counting as both ends.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  // The dot is what add_file_namespace puts between namespace and name, so a dot inside the
  // namespace would make the joined name ambiguous.
  if (name.find('.') != std::string::npos) {
    report_error(error_type::DIRECTIVE_ERROR, "Namespace (here \"%s\") cannot contain a dot.\n", name.c_str());
    return FAILED;
  }
  namespace_record *record = find_or_create_namespace(name.c_str());
  if (record == nullptr)
    return FAILED;
  // Besides recording the namespace, this makes directive_section leave the section's name without
  // the file's prefix.
  reading->name_space = record;
  return SUCCEEDED;
}

int section_org() {
  if (is_library())
    return refuse("Library files don't take .ORG definitions.\n");
  // The value is held back, not written to the record, because directive_section decides between
  // ORG and ORGA after the whole option list is read.
  if (read_integer_operand(&org_value, "Could not parse the ORG.\n") == FAILED)
    return FAILED;
  org_given = 1;
  return SUCCEEDED;
}

int section_orga() {
  if (is_library())
    return refuse("Library files don't take .ORGA definitions.\n");
  if (read_integer_operand(&orga_value, "Could not parse the ORGA.\n") == FAILED)
    return FAILED;
  orga_given = 1;
  return SUCCEEDED;
}

int section_bank() {
  if (is_library())
    return refuse(".SECTION cannot take BANK when inside a library.\n");
  if (!rom_banks_defined)
    return refuse("No .ROMBANKS defined.\n");
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  const int32_t bank = number_value;
  // With rom_banks at 4 the banks 0 to 3 pass and 4 is refused. An operand that is not an
  // immediate number, such as a label, gets the same message.
  if (read != SUCCEEDED || bank < 0 || bank >= rom_banks) {
    report_error(error_type::DIRECTIVE_ERROR, "BANK number must be in [0, %d].\n", rom_banks - 1);
    return FAILED;
  }
  reading->bank = bank;
  return SUCCEEDED;
}

int section_banks() {
  if (get_next_token() == FAILED)
    return FAILED;
  // The list is stored as text and not parsed here. Whether the section may have one depends on
  // its final kind, which directive_section checks after the last option.
  reading->banks_list.assign(token_buffer, static_cast<size_t>(token_length));
  return SUCCEEDED;
}

int section_span() {
  if (is_library())
    return refuse("Libraries don't take SPAN sections.\n");
  if (get_next_token() == FAILED)
    return FAILED;
  reading->span_list.assign(token_buffer, static_cast<size_t>(token_length));
  return SUCCEEDED;
}

int section_autopriority() {
  // Counts down from 65535: the first section with AUTOPRIORITY gets 65535, the next 65534, so
  // earlier sections get the higher number.
  reading->priority = auto_priority_counter--;
  return SUCCEEDED;
}

// Ties a keyword to its handler. The handler runs with the keyword already skipped, reads its own
// operands and works on the section in reading.
struct section_option {
  const char *keyword;
  int (*apply)();
};

// The first matching row wins. ORG stands before ORGA and BANK before BANKS, so the table relies
// on compare_next_symbol matching whole words, not beginnings.
const section_option section_options[] = {
    {"NAMESPACE", section_namespace},
    {"SIZE", option_size},
    {"ALIGN", [] { return option_alignment("Could not parse the .SECTION alignment.\n"); }},
    {"ORG", section_org},
    {"ORGA", section_orga},
    {"BASE", [] { return option_base(".SECTION cannot take BASE when inside a library.\n"); }},
    {"BANK", section_bank},
    {"SLOT", [] { return option_slot(".SECTION cannot take SLOT when inside a library.\n"); }},
    {"OFFSET", [] { return read_integer_operand(&reading->offset, "Could not parse the .SECTION offset.\n"); }},
    {"WINDOW", option_window},
    {"BITWINDOW", option_bitwindow},
    {"BANKS", section_banks},
    {"SPAN", section_span},
    {"FORCE", [] { return set_kind(SECTION_FORCE, "Libraries don't take FORCE sections.\n"); }},
    {"SEMISUPERFREE", [] { return set_kind(SECTION_SEMISUPERFREE, "Libraries don't take SEMISUPERFREE sections.\n"); }},
    {"FREE", [] { return set_kind(SECTION_FREE, nullptr); }},
    {"SUPERFREE", [] { return set_kind(SECTION_SUPERFREE, nullptr); }},
    {"SEMIFREE", [] { return set_kind(SECTION_SEMIFREE, "Libraries don't take SEMIFREE sections.\n"); }},
    {"SEMISUBFREE", [] { return set_kind(SECTION_SEMISUBFREE, "Libraries don't take SEMISUBFREE sections.\n"); }},
    {"OVERWRITE", [] { return set_kind(SECTION_OVERWRITE, "Libraries don't take OVERWRITE sections.\n"); }},
    {"RETURNORG", option_returnorg},
    {"APPENDTO", [] { return add_placement_link(1); }},
    {"AFTER", [] { return add_placement_link(0); }},
    {"PRIORITY", [] { return read_integer_operand(&reading->priority, "Could not parse the .SECTION priority.\n"); }},
    {"AUTOPRIORITY", section_autopriority},
    {"KEEP", option_keep},
};

// --- .RAMSECTION options ---------------------------------------------------------

int ramsection_bank() {
  if (is_library())
    return refuse(".RAMSECTION cannot take BANK when inside a library.\n");
  int32_t bank = 0;
  if (read_integer_operand(&bank, "BANK number must be zero or positive.\n") == FAILED)
    return FAILED;
  if (bank < 0)
    return refuse("BANK number must be zero or positive.\n");
  // Zero to 255 is allowed, and unlike the .SECTION form this does not depend on .ROMBANKS.
  if (bank > 255) {
    report_error(error_type::DIRECTIVE_ERROR, "We can have 256 RAM banks (0-255) per slot, selected bank %d.\n", bank);
    return FAILED;
  }
  reading->bank = bank;
  return SUCCEEDED;
}

int ramsection_orga() {
  if (is_library())
    return refuse(".RAMSECTION cannot take ORGA when inside a library.\n");
  if (read_integer_operand(&orga_value, "Cannot get the ORGA.\n") == FAILED)
    return FAILED;
  orga_given = 1;
  return SUCCEEDED;
}

int ramsection_org() {
  if (is_library())
    return refuse(".RAMSECTION cannot take ORG when inside a library.\n");
  // Goes straight into the record, unlike the .SECTION form. An ORGA on the same line is applied
  // after the options and so replaces this origin, whichever came first.
  return read_integer_operand(&reading->origin, "Cannot get the ORG.\n");
}

int refused_in_library_then(const char *library_message, int32_t *field, const char *message) {
  if (is_library())
    return refuse(library_message);
  return read_integer_operand(field, message);
}

const section_option ramsection_options[] = {
    {"BANK", ramsection_bank},
    {"BASE", [] { return option_base(".RAMSECTION cannot take BASE when inside a library.\n"); }},
    {"SLOT", [] { return option_slot(".RAMSECTION cannot take SLOT when inside a library.\n"); }},
    {"SIZE", option_size},
    {"ORGA", ramsection_orga},
    {"ORG", ramsection_org},
    {"WINDOW", option_window},
    {"BITWINDOW", option_bitwindow},
    {"ALIGN",
     [] {
       if (is_library())
         return refuse(".RAMSECTION cannot take ALIGN when inside a library.\n");
       return option_alignment("Could not parse the .RAMSECTION alignment.\n");
     }},
    {"OFFSET",
     [] {
       return refused_in_library_then(".RAMSECTION cannot take OFFSET when inside a library.\n", &reading->offset,
                                      "Could not parse the .RAMSECTION offset.\n");
     }},
    {"FORCE", [] { return set_kind(SECTION_RAM_FORCE, "Libraries don't take FORCE sections.\n"); }},
    {"FREE", [] { return set_kind(SECTION_RAM_FREE, nullptr); }},
    {"SEMIFREE", [] { return set_kind(SECTION_RAM_SEMIFREE, nullptr); }},
    {"SEMISUBFREE", [] { return set_kind(SECTION_RAM_SEMISUBFREE, nullptr); }},
    {"RETURNORG", option_returnorg},
    {"APPENDTO", [] { return add_placement_link(1); }},
    {"AFTER", [] { return add_placement_link(0); }},
    {"PRIORITY",
     [] { return read_integer_operand(&reading->priority, "Could not parse the .RAMSECTION priority.\n"); }},
    {"KEEP", option_keep},
};

// Options in any order until a token is no option; that token is left for
// the line loop.
template <size_t N>
int read_options(const section_option (&options)[N]) {
  for (;;) {
    const section_option *found = nullptr;
    // An option list may stop at the line's end, so this is tested before the next symbol is
    // looked at; otherwise the first word of the following line could be taken for an option.
    if (!at_end_of_line()) {
      for (const section_option &option : options) {
        if (compare_next_symbol(option.keyword)) {
          found = &option;
          break;
        }
      }
    }
    if (found == nullptr)
      return SUCCEEDED;
    // The keyword has to be consumed before the handler runs, since the handlers read their
    // operands from the cursor.
    skip_next_token();
    if (found->apply() == FAILED)
      return FAILED;
  }
}

// Must run before read_options: the handlers have no section parameter, and a flag left from the
// previous section would give this one a foreign origin.
void start_reading(section_record *s) {
  reading = s;
  org_given = 0;
  orga_given = 0;
}

// The ORGA of a section is a CPU address inside the section's slot; the
// origin is its distance from the slot's start.
int apply_orga(section_record *s, bool end_inclusive) {
  // Uses s->slot, so the slot has to be final. Callers therefore apply ORGA after the option list,
  // and SLOT may follow ORGA on the line.
  const slot_record &slot = slots[s->slot];
  // Summed in 64 bits so that a slot near the top of the 32-bit range does not overflow.
  const int64_t end = static_cast<int64_t>(slot.start) + slot.size;
  // For a slot at $4000 with size $4000, ORGA $4100 gives origin $100. ORGA $8000 is the address
  // just past the slot: accepted with end_inclusive, as origin $4000, and refused without it.
  if (orga_value < slot.start || orga_value > end || (!end_inclusive && orga_value == end)) {
    report_orga_outside_slot(orga_value, s->slot);
    return FAILED;
  }
  s->origin = orga_value - slot.start;
  return SUCCEEDED;
}

int read_section_name() {
  const int read = get_next_token();
  return read == FAILED ? FAILED : SUCCEEDED;
}

}  // namespace

// Creates the record, checks its name, appends it, reads the options and then settles what they
// left open. The section counts as open from the point where section_open is set, after the
// options have been accepted.
int directive_section(int) {
  if (inside_dstruct)
    return refuse("You can't set the section inside .DSTRUCT.\n");
  if (section_open) {
    report_error(error_type::DIRECTIVE_ERROR, "There is already an open section called \"%s\".\n",
                 sections_last->name.c_str());
    return FAILED;
  }
  if (read_section_name() == FAILED)
    return FAILED;
  section_record *s = new_section("Out of memory while allocating room for a new SECTION \"%s\".\n");
  if (s == nullptr)
    return FAILED;
  // Set before the options so that SLOT can replace it. If neither gives a slot, the -1 test
  // further down takes current_slot.
  if (default_section_slot_given)
    s->slot = default_section_slot;

  // Decided now, because the file's namespace may be put in front of the name later and the
  // comparison would then fail.
  const bool bankheader = s->name == "BANKHEADER";
  if (bankheader) {
    if (is_library()) {
      discard_section(s);
      return refuse("Library files don't take bank header sections.\n");
    }
    // Bank headers share one name, so they are told apart by bank: one for bank 0 and another for
    // bank 1 can both exist, but not two for the same bank.
    for (const section_record *other = sections_first; other != nullptr; other = other->next) {
      if (other->kind == SECTION_HEADER && other->bank == current_bank) {
        discard_section(s);
        report_error(error_type::DIRECTIVE_ERROR, "BANKHEADER section was defined for the second time for bank %d.\n",
                     current_bank);
        return FAILED;
      }
    }
  } else if (find_section_named(s->name, nullptr) != nullptr) {
    // The message reads s->name, so it has to come before discard_section deletes the record.
    report_error(error_type::DIRECTIVE_ERROR, "SECTION \"%s\" was defined for the second time.\n", s->name.c_str());
    discard_section(s);
    return FAILED;
  }
  // Appended before the options are read, so that an APPENDTO or AFTER link points to a record
  // that stays alive. If an option fails, free_sections still finds the record.
  append_section(s);

  start_reading(s);
  if (read_options(section_options) == FAILED)
    return FAILED;

  if (s->name_space == nullptr) {
    // The index is keyed by the name, so the entry is taken out around the rename. It is put back
    // before the result is tested, which keeps the record indexed even when the rename failed.
    unindex_section_name(s);
    int renamed = add_file_namespace(&s->name, ".SECTION");
    index_section_name(s);
    if (renamed == FAILED)
      return FAILED;
    // The check above saw the name without the file's namespace.
    if (!bankheader && find_section_named(s->name, s) != nullptr) {
      report_error(error_type::DIRECTIVE_ERROR, "SECTION \"%s\" was defined for the second time.\n", s->name.c_str());
      return FAILED;
    }
  }
  if (bankheader) {
    // Set after the options, so a kind keyword such as FREE on the line cannot turn the header
    // into an ordinary section.
    s->kind = SECTION_HEADER;
    bankheader_open = 1;
  }
  // A bank of -1 means that no BANK option was read, and the section takes the bank in force at
  // the directive.
  if (s->bank == -1)
    s->bank = current_bank;
  if (s->slot == -1)
    s->slot = current_slot;
  section_open = 1;
  // The section command precedes the SECTIONSTART_ label, so that the label falls inside the
  // section it marks.
  stream_command(stream_op::SECTION, s->id);
  if (options.extra_builtins && write_section_label("SECTIONSTART_", s) == FAILED)
    return FAILED;

  if (org_given)
    s->origin = org_value;
  else if (orga_given && apply_orga(s, true) == FAILED)
    return FAILED;

  // Done last because kind and list may come in either order on the line. SEMISUPERFREE accepts a
  // SPAN list in place of BANKS.
  if (s->kind == SECTION_SEMISUPERFREE) {
    if (s->banks_list.empty() && s->span_list.empty())
      return refuse("SEMISUPERFREE section needs BANKS list.\n");
  } else if (!s->banks_list.empty()) {
    return refuse("Only SEMISUPERFREE sections take BANKS.\n");
  }
  return SUCCEEDED;
}

// Differs from .SECTION in its defaults and order: bank and slot start from fixed values instead
// of the current ones, and the name gets the file's namespace before it is indexed, so no
// reindexing is needed.
int directive_ramsection(int) {
  if (section_open) {
    report_error(error_type::DIRECTIVE_ERROR, "There is already an open section called \"%s\".\n",
                 sections_last->name.c_str());
    return FAILED;
  }
  if (inside_dstruct)
    return refuse("You can't use .RAMSECTION inside .DSTRUCT.\n");
  if (read_section_name() == FAILED)
    return FAILED;
  section_record *s = new_section("Out of memory while allocating room for a new RAMSECTION \"%s\".\n");
  if (s == nullptr)
    return FAILED;
  // These are starting values that the options may replace, so they have to be set before
  // read_options.
  s->kind = SECTION_RAM_FREE;
  s->origin = 0;
  s->phase1_start = 0;
  s->bank = 0;
  s->base = 0;
  s->slot = default_ramsection_slot_given ? default_ramsection_slot : 0;
  s->window_start = 0;
  s->window_end = 0;
  if (add_file_namespace(&s->name, ".RAMSECTION") == FAILED) {
    discard_section(s);
    return FAILED;
  }
  stream_command(stream_op::SECTION, s->id);
  if (options.extra_builtins && write_section_label("SECTIONSTART_", s) == FAILED)
    return FAILED;
  if (find_section_named(s->name, nullptr) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "RAMSECTION \"%s\" was defined for the second time.\n", s->name.c_str());
    discard_section(s);
    return FAILED;
  }
  append_section(s);
  // Set before the options and the body are read, whereas directive_section opens its section
  // after them.
  section_open = 1;

  start_reading(s);
  if (read_options(ramsection_options) == FAILED)
    return FAILED;
  // Checked before the body so that the message stands at the directive's
  // line; a RAM section may not start at the address just past its slot.
  if (orga_given && apply_orga(s, false) == FAILED)
    return FAILED;

  ramsection_body_open = 1;
  return read_ramsection_body();
}

// The end label is written before the end command, so it still belongs to the section. The base is
// restored last, once the section is closed.
int close_ramsection() {
  if (options.extra_builtins && sections_last != nullptr && write_section_label("SECTIONEND_", sections_last) == FAILED)
    return FAILED;
  stream_command_bare(stream_op::SECTION_END);
  section_open = 0;
  ramsection_body_open = 0;
  restore_saved_base();
  return SUCCEEDED;
}

int directive_ends(int) {
  if (!section_open)
    return refuse("There is no open section.\n");
  if (inside_dstruct)
    return refuse("You can't close a section inside .DSTRUCT.\n");
  // sections_last is the section to close: both directives append their record before they set
  // section_open, and neither accepts a second section while one is open.
  if (options.extra_builtins && write_section_label("SECTIONEND_", sections_last) == FAILED)
    return FAILED;
  section_open = 0;
  bankheader_open = 0;
  ramsection_body_open = 0;
  stream_command_bare(stream_op::SECTION_END);
  restore_saved_base();
  return SUCCEEDED;
}

// Releases the records, their label maps and the links, then returns the state to its starting
// values, so ids begin at 1 again.
void free_sections() {
  for (section_record *s = sections_first; s != nullptr;) {
    // Saved first, because s->next cannot be read once s is deleted.
    section_record *next = s->next;
    map_destroy(s->label_map);
    delete s;
    s = next;
  }
  for (placement_link *link = placement_links; link != nullptr;) {
    placement_link *next = link->next;
    delete link;
    link = next;
  }
  sections_first = nullptr;
  sections_last = nullptr;
  // The index holds bare pointers to the records just deleted, so it must be emptied together with
  // the list.
  sections_by_name.clear();
  placement_links = nullptr;
  section_open = 0;
  bankheader_open = 0;
  ramsection_body_open = 0;
  section_id_counter = 1;
  auto_priority_counter = 65535;
  saved_base = -1;
  base_saved = 0;
}
