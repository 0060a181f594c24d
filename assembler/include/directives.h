// Directives: the dispatcher and the state that the handlers keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared.h"

// --- Dispatch ---------------------------------------------------------------------
// The handler of the "."-token in token_buffer (directive_name holds its
// upper-case name): FAILED, SUCCEEDED, END_OF_SOURCE or NOT_A_DIRECTIVE.
int dispatch_directive();

// --- Definitions ----------------------------------------------------------------
// .DEFINE/.DEF/.EQU: reads the name and the value from the source.
int directive_define();
// "NAME = value", "NAME=value", "NAME: = value": the cursor stands at NAME;
// the name ends before a ':' or '='.
int define_assignment();

struct hash_map;
// Known namespaces: name -> namespace_record (made at start-up).
extern hash_map *namespaces_map;
// The namespaces that .INCLUDE has named: a name "ns.x" whose ns is one of
// them carries its namespace already. Kept until the exit clean-up.
int remember_known_namespace(const char *name);
// length: the characters of name that form the namespace.
int is_known_namespace(const char *name, size_t length);

// --- Memory map, banks and origins ------------------------------------------------
struct slot_record {
  std::string name;  // optional
  int32_t start = 0;
  int32_t size = 0;  // 0: no such slot
};
inline constexpr int MAX_SLOTS = 256;
extern slot_record slots[MAX_SLOTS];
extern int32_t slot_count;
extern int32_t memory_map_defined;

extern int32_t rom_bank_size;  // .ROMBANKSIZE
extern int32_t rom_bank_size_given;
extern int32_t rom_banks;  // number of banks

// The banks as runs of banks of one size: .ROMBANKS makes one run and each
// BANKS line of a .ROMBANKMAP one more, so that a huge bank count costs no
// memory. Oldest bank first.
struct bank_run {
  int32_t first_bank;
  int32_t count;
  int32_t size;
  int32_t first_start;  // the start of its first bank in the ROM image
};
extern std::vector<bank_run> bank_runs;
// The size or the start of each bank (start[i] = the sum of the sizes of
// banks 0 .. i-1), read like a table: bank_sizes[i], bank_starts.size().
class bank_column {
 public:
  explicit constexpr bank_column(bool starts) : starts_(starts) {}
  size_t size() const;
  bool empty() const { return size() == 0; }
  int32_t operator[](size_t bank) const;
  int32_t back() const { return (*this)[size() - 1]; }
  // Every bank's value, one by one (for small layouts).
  std::vector<int32_t> listed() const;

 private:
  bool starts_;
};
extern const bank_column bank_sizes;
extern const bank_column bank_starts;
// Makes the runs for banks of the sizes listed (empty: no banks); the ROM
// buffers and the other bank state stay as they are.
void set_bank_layout(const std::vector<int32_t> &sizes);

extern int32_t rom_size;
extern int32_t rom_banks_defined;
extern int32_t rom_bank_map_given;

// A byte table that starts zeroed at no cost: the system hands out zeroed
// pages, which take memory only once they are written.
class zeroed_bytes {
 public:
  zeroed_bytes() = default;
  zeroed_bytes(const zeroed_bytes &) = delete;
  zeroed_bytes &operator=(const zeroed_bytes &) = delete;
  ~zeroed_bytes() { release(); }
  // false (and empty) when the memory cannot be had
  bool allocate(size_t count);
  // count bytes of the value
  bool assign(size_t count, uint8_t value);
  void release();
  void clear() { release(); }
  uint8_t *data() { return bytes_; }
  const uint8_t *data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t &operator[](size_t at) { return bytes_[at]; }
  uint8_t operator[](size_t at) const { return bytes_[at]; }
  uint8_t *begin() { return bytes_; }
  uint8_t *end() { return bytes_ + size_; }
  // The first byte in [from, end) that is not 0, or end: a word at a time,
  // so that a walk over a huge and mostly empty ROM stays short.
  size_t next_nonzero(size_t from, size_t end) const;

 private:
  uint8_t *bytes_ = nullptr;
  size_t size_ = 0;
};

// The ROM image outside sections and its usage map (0 never written,
// 1 padding for the linker, 2 data); rom_size bytes each.
extern zeroed_bytes rom_image;
extern zeroed_bytes rom_usage;
// Every byte of rom_usage outside [rom_used_begin, rom_used_end) is 0, so
// that readers of the map need not walk the whole ROM. note_rom_use widens
// the range; every writer of rom_usage calls it.
extern size_t rom_used_begin;
extern size_t rom_used_end;
inline void note_rom_use(size_t begin, size_t end) {
  if (begin >= end)
    return;
  if (rom_used_begin >= rom_used_end) {
    rom_used_begin = begin;
    rom_used_end = end;
    return;
  }
  if (begin < rom_used_begin)
    rom_used_begin = begin;
  if (end > rom_used_end)
    rom_used_end = end;
}

extern int32_t current_bank;
extern int32_t current_slot;
extern int32_t current_base;  // -1 when none
extern int32_t emptyfill;     // the fill byte (0 .. 255)
extern int32_t emptyfill_given;

// Settings of the .MEMORYMAP block, each with the flag that says it was given.
extern int32_t slot_size_default;
extern int32_t slot_size_given;
extern int32_t default_slot;
extern int32_t default_slot_given;
extern int32_t default_section_slot;
extern int32_t default_section_slot_given;
extern int32_t default_ramsection_slot;
extern int32_t default_ramsection_slot_given;
extern int32_t background_loaded;

// The slot lookups of .BANK, .SLOT, the SLOT options and slot(). By number:
// *number is a slot id or a slot's start address and becomes the slot id; a
// negative number fails without a message. By name: exact comparison.
int slot_lookup_by_number(int32_t *number);
int slot_lookup_by_name(const char *name, int32_t *slot_id);

// --- Sections -------------------------------------------------------------------------
inline constexpr int SECTION_FREE = 0;
inline constexpr int SECTION_FORCE = 1;
inline constexpr int SECTION_OVERWRITE = 2;
inline constexpr int SECTION_HEADER = 3;
inline constexpr int SECTION_SEMIFREE = 4;
inline constexpr int SECTION_ABSOLUTE = 5;
inline constexpr int SECTION_RAM_FREE = 6;
inline constexpr int SECTION_SUPERFREE = 7;
inline constexpr int SECTION_SEMISUBFREE = 8;
inline constexpr int SECTION_RAM_FORCE = 9;
inline constexpr int SECTION_RAM_SEMIFREE = 10;
inline constexpr int SECTION_RAM_SEMISUBFREE = 11;
inline constexpr int SECTION_SEMISUPERFREE = 12;

struct namespace_record {
  std::string name;
  hash_map *label_map = nullptr;  // labels of the sections with this NAMESPACE
};

// The namespace record of that name, made (with its label map) when there
// is none; null after a message.
namespace_record *find_or_create_namespace(const char *name);

struct section_record {
  std::string name;
  int32_t id = 0;
  int32_t kind = SECTION_FREE;
  int32_t alignment = 1;
  int32_t offset = 0;
  int32_t priority = 0;
  int32_t origin = -1;
  int32_t phase1_start = -1;          // where the section began, as phase 1 re-read the stream
  int32_t phase1_start_recorded = 0;  // 1 once the phase 1 label lookup has set phase1_start
  int32_t phase1_size = 0;            // its size, as phase 1 re-read the stream
  int32_t keep = 0;
  int32_t bank = -1;
  int32_t base = -1;
  int32_t slot = -1;
  int32_t window_start = -1;
  int32_t window_end = -1;
  int32_t bit_window_mask = 0;
  int32_t defined_here = 1;
  int32_t file_id = 0;
  int32_t advance_origin = 1;  // RETURNORG clears it
  int32_t size_given = 0;
  int32_t size = 0;
  namespace_record *name_space = nullptr;
  std::string banks_list;
  std::string span_list;
  hash_map *label_map = nullptr;
  section_record *next = nullptr;

  // Filled by phases 3 and 4.
  int32_t start_address = -1;  // -1 until phase 3 gives one
  int32_t data_size = 0;
  int32_t return_address = 0;
  int32_t alive = 1;
  int32_t list_items = 0;
  std::vector<uint8_t> image;
};

// APPENDTO (kind 1) and AFTER (kind 0) requests, newest first.
struct placement_link {
  int32_t kind;
  section_record *section;
  std::string target;
  int32_t enabled = 1;
  placement_link *next;
};

extern section_record *sections_first;
extern section_record *sections_last;  // also the current section while one is open
extern int32_t section_open;
extern int32_t bankheader_open;
extern int32_t ramsection_body_open;
extern int32_t inside_dstruct;
extern int32_t section_id_counter;     // starts at 1
extern int32_t auto_priority_counter;  // starts at 65535
extern int32_t saved_base;             // -1 when nothing is saved
extern placement_link *placement_links;

section_record *find_section_by_id(int32_t id);

// --- Conditional assembly -------------------------------------------------------------
// Depth of the .IF stack (0 .. 255); phase 2 reports a depth left open, and
// repetitions put it back to where it stood when they began.
extern int32_t if_depth;
// Skips the rest of a false branch up to its .ELSE, .ELIF or .ENDIF (nesting
// counted); name is the directive as written, for the message.
int skip_to_next_branch(const char *name);
// The .IF stack emptied (start of a run, the directives' clean-up).
void reset_conditionals();

// The reader of skipped text (false branches, .ENDASM): the next token that
// begins with a dot, split as get_next_token would split the text but with
// nothing copied, expanded, substituted or looked up; quoted strings are
// passed over. SUCCEEDED with the token at source_text[*start] (*length
// characters, the cursor after it), SKIP_END_OF_TEXT at the end of the text,
// or FAILED after the token reader's message for an unterminated string.
// Line breaks are counted on the way.
inline constexpr int SKIP_END_OF_TEXT = 2;
int next_skipped_dot_token(int32_t *start, int32_t *length);
// Whether such a token is "." and the upper-case name, ignoring letter case.
bool skipped_token_is(int32_t start, int32_t length, const char *upper_name);

// --- Macros ------------------------------------------------------------------------------
// One per .MACRO, in definition order; phases 3 and 4 find them by id for
// the label contexts of the "i"/"I" stream commands.
struct macro_record {
  std::string name;
  std::string isolation_namespace;  // the file's namespace when defined inside an isolated include
  std::string file_namespace;       // the defining file's namespace (empty for none)
  int32_t id = 0;
  int32_t file_id = 0;
  std::vector<std::string> argument_names;
  // Made at the first call from argument_names (which the header fixed):
  // each argument's definition name and its map_hash.
  std::vector<std::string> binding_names;
  std::vector<uint32_t> binding_hashes;
  int32_t body_start = 0;        // source_cursor just after the header line's options
  int32_t body_line = 0;         // line number at the body start
  int32_t invocation_count = 0;  // calls so far; "\@" reads it minus 1
  int32_t isolate_local = 0;     // ISOLATED or ISOLATELOCAL
  int32_t isolate_unnamed = 0;   // ISOLATED or ISOLATEUNNAMED
  int32_t child_labels = 0;      // CHILDLABELS
  macro_record *next = nullptr;
};
// Every macro that can be called, in definition order. A deleted macro
// leaves this list but stays findable by id: the stream may name it.
extern macro_record *macros_first;
macro_record *find_macro_by_id(int32_t id);
// The macro of exactly that name, or null.
macro_record *find_macro_by_name(const char *name);
// An include spliced delta bytes in at position: the macro bodies and the
// running repetitions at or after it move.
void shift_macro_and_repetition_positions(int32_t position, int32_t delta);
void free_macro_records();
void free_repetitions();
// Whether a .REPT or .WHILE is running (its text is read again at .ENDR).
bool repetition_running();
// .ENDM of the call at macro depth depth: a repetition begun in its body and
// still open is reported at its line (FAILED); SUCCEEDED when there is none.
int check_repetitions_closed_in_call(int32_t depth);
// The same at the end of the file read at open_file_depth depth.
int check_repetitions_closed_in_file(int32_t depth);

// --- Blocks ----------------------------------------------------------------------------
// One per .BLOCK, newest first; the "g%d " stream command names the id.
struct block_record {
  std::string name;
  int32_t id = 0;
  block_record *next = nullptr;
};
extern block_record *blocks_newest;
extern int32_t open_block_count;
block_record *find_block_by_id(int32_t id);

// Whether saved_base holds the base that a BASE option replaced.
extern int32_t base_saved;

// --- Structures, unions and enumerations -------------------------------------------
inline constexpr int MEMBER_PLAIN = 0;
inline constexpr int MEMBER_OVERLAY = 1;           // does not advance the offset
inline constexpr int MEMBER_INSTANCE = 2;          // INSTANCEOF
inline constexpr int MEMBER_UNION = 3;             // .UNION ... .ENDU, unnamed
inline constexpr int MEMBER_OVERLAY_INSTANCE = 4;  // .INSTANCEOF

struct structure_record;
struct member_record {
  std::string name;  // empty for an unnamed member
  int32_t kind = MEMBER_PLAIN;
  int32_t size = 0;           // all of it: count instances, or the widest alternative
  int32_t instance_size = 0;  // one instance as placed (SIZE, the structure's own SIZE, or its size); 0 if none
  const structure_record *structure = nullptr;  // instances
  int32_t count = 1;
  int32_t first_index = 1;                       // STARTFROM
  std::vector<structure_record *> alternatives;  // unions
};

// One per .STRUCT, .ENUM, RAM section body and union alternative.
struct structure_record {
  std::string name;  // an alternative's name may be empty
  std::vector<member_record> members;
  int32_t size = 0;                  // the largest offset reached
  int32_t explicit_size = -1;        // .STRUCT name SIZE n; -1 for none
  structure_record *next = nullptr;  // the structure list, newest first
};
// The structures whose .ENDST has been read, newest first.
extern structure_record *structures_first;
// Exact name; the newest of that name; null when there is none.
const structure_record *find_structure(const char *name);
// What one instance of the structure occupies: its own SIZE when it has one.
int32_t structure_instance_size(const structure_record *s);
// The member a .DSTRUCT path names ("x", "inner.x", "arr.2.x", "alt.x"): its
// offset from the structure's start and its size. FAILED (no message) when
// there is none.
int find_member_path(const structure_record *s, const char *path, int32_t *offset, int32_t *size);
// 1 while a .STRUCT or .ENUM body is being read.
extern int32_t struct_body_open;
extern int32_t enum_body_open;
void free_structures();

// The end of a RAM section, after its body reader has written the fields:
// the SECTIONEND_ label, "s ", the flags and the saved base.
int close_ramsection();
// Reads a RAM section's body up to and including its .ENDS.
int read_ramsection_body();

// The conditional directives, offered every "."-token first (also inside the
// block readers): SUCCEEDED, FAILED or NOT_A_CONDITIONAL.
inline constexpr int NOT_A_CONDITIONAL = -1;
int dispatch_conditional_directive();

// One row of the directive table: the upper-case name without its dot, the
// handler and the mode the handler is given.
struct directive_row {
  const char *name;
  int (*handler)(int mode);
  int mode;
};
// The row of an upper-case name, or null when it names no directive.
const directive_row *find_directive(const char *upper_name);
// Every row, for walking the whole table.
const directive_row *directive_table(int *count);

// Frees the sections, slots, banks, namespaces and the other directive tables.
void free_directive_state();

// --- Assertions for the linker ---------------------------------------------------
inline constexpr int ASSERT_ACTION_WARNING = 1;
inline constexpr int ASSERT_ACTION_ERROR = 2;
inline constexpr int ASSERT_ACTION_LDWARNING = 3;
inline constexpr int ASSERT_ACTION_LDERROR = 4;

struct stack;
// An .ASSERT left to the linker. It holds the stack itself, not its id, so
// that it stays right when phase 4 renumbers the stacks.
struct assertion_record {
  stack *condition = nullptr;  // registered, is_assert set; never null
  int32_t action = ASSERT_ACTION_LDERROR;
  std::string message;  // empty when none
};
extern std::vector<assertion_record> assertion_list;

// --- Data definition directives -----------------------------------------------------
// Range of an 8-, 16- or 24-bit data item (32 bits: any value).
bool data_value_fits(int32_t value, int bits);
// ".<shown> expects <bits>-bit data, <value> is out of range!" when it does not fit.
int check_data_width(const char *shown, int32_t value, int bits);

// The character table of .ASC: source byte -> output byte.
extern uint8_t ascii_table[256];
extern int32_t ascii_table_defined;  // set by .ASCIITABLE; until then .ASC warns and maps n -> n

// The last .ALIGN value (1 before any); align() reads it.
extern int32_t current_alignment;

// The table of .TABLE/.ROW/.DATA.
inline constexpr int MAX_TABLE_COLUMNS = 255;
extern char table_column_types[MAX_TABLE_COLUMNS + 1];
extern int32_t table_column_count;
extern int32_t table_current_column;
extern int32_t table_defined;
