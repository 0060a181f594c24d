// zeb-objdump: prints an object file ("ZEBo") or a library file ("ZEBK") as
// text, record by record. It is an independent reader of the two formats and
// shares no code with the assembler, so the end-to-end tests can check what
// the writer produced against readable expectations.
//
// The text form (kept stable; expectations are written against it):
//
// - The first line is "object bytes=N" or "library bytes=N" (the file size),
//   the last line is "end".
// - Header lines: "header ...", for objects also "rom_banks ..." (with the
//   per-bank sizes as "  bank I size=..." lines when the bank map flag is 1)
//   and "slots count=N" with "  slot I address=... size=... name=...".
// - Every counted list prints "LIST count=N" and then one line per record,
//   indented by two blanks: "  RECORD I field=value field=value ...", I the
//   record's index in its list. The lists, in file order: sources, exports,
//   labels, references, stacks, assertions, label_sizes, list_globals,
//   orders. Fields appear in the order the file stores them and carry the
//   names used here; optional fields (bit_position, bit_count, banks) appear
//   only when the record holds them, and a breakpoint label has no name.
// - Stack and assertion records are followed by their items, indented by
//   four blanks: "    item I type=T (NAME) sign=S value=V", or text="..."
//   instead of value= for label and string items.
// - List-file items print as "list I f file=F" or "list I k field=..." with
//   the stored values; the "-1" in outer_line-1 and line-1 is a reminder
//   that the file stores the line numbers lowered by one.
// - Data records follow in file order: "block start=... length=..." for
//   the bytes outside sections and "section name=... ..." for sections,
//   each followed by a hex dump of its bytes, 16 to a line,
//   "  OFFSET: HH HH ...", OFFSET being the ROM image offset in a block and
//   the offset from the start in a section. A section's list-file data then
//   prints as "  list none" (the single 0 byte) or "  list count=N" and its
//   items, indented by four blanks.
// - With --words and/or -d ("zeb-objdump [--words] [-d] FILE") everything
//   else stays as above, but the hex dump of each block and section is
//   replaced by "  words" and the bytes as 16-bit words, the first byte of
//   a pair the high byte (as the assembler writes words), eight to a line,
//   "  WADDR: WWWW ...", WADDR the CP1610 word address of the line's first
//   word (byte offset / 2; a lone last byte prints as two digits); and/or by
//   "  instructions" and one line per CP1610 instruction,
//   "  WADDR: WORDS  TEXT" (WORDS padded to 14 characters). Words that are
//   no instruction print as ".DW $XXXX", a lone last byte as ".DB $XX". An
//   operand or a branch or jump that a reference or a stack fills in prints
//   with the reference's name, with "stack N (EXPRESSION)" (N the stack
//   id, EXPRESSION its items in infix form, without blanks, dropped when
//   they form no one expression) or, for a stack of one plain value, with
//   "$XXXX"; a 16-bit word that one fills in
//   outside an instruction prints as ".DW NAME". RAM sections hold no
//   code: with -d their reserved bytes print as words.
//
// Numbers print in decimal. Addresses and sizes add their hex form,
// "32768 ($8000)": the 32-bit two's complement, upper case, at least four
// digits. Code bytes print as "4 ($04)" and checksums and masks as hex only,
// "$1234ABCD". A code with a meaning is followed by its name in
// parentheses: "kind=15 (word address)". Doubles print in their shortest
// exact decimal form ("5", "0.25", "-1e+100"). Texts print in double quotes
// with '"' and '\' escaped by '\' and bytes outside 32..126 as \xHH.
//
// A file that does not follow the layout (wrong magic or fixed header
// values, an unknown code, a count or size that runs past the end, a
// truncated record, bytes left over) prints nothing on standard output;
// standard error gets "zeb-objdump: FILE: offset N ($HEX): WHAT\n" and the
// exit code is 1. The whole dump is built in memory first for that reason.
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cp1610_disassembler.h"

namespace {

constexpr int SUCCEEDED = 1;
constexpr int FAILED = 0;

// One file being read: its bytes, the read position, the dump text built so
// far, the first error and the record the reader is in (for the messages).
struct reader {
  const unsigned char *bytes = nullptr;
  size_t size = 0;
  size_t pos = 0;
  bool library = false;
  std::string out;
  std::string error;
  size_t error_offset = 0;
  std::string where;
  // The views of the data records (--words, -d) and what they need: the
  // places that references and stacks fill in, by (section id, byte offset
  // in the section) and, outside sections, by (0, offset in the ROM image),
  // which the bank sizes of the header give.
  bool show_words = false;
  bool show_instructions = false;
  std::map<std::pair<int32_t, int64_t>, linker_fill> fills;
  int32_t bank_size = 0;
  std::vector<int64_t> bank_starts;  // only with a bank map
};

// ---- text helpers ----

std::string dec(int64_t value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string hex(uint32_t value, int digits) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string text;
  while (value != 0 || digits > 0) {
    text.insert(text.begin(), DIGITS[value & 15]);
    value >>= 4;
    digits--;
  }
  return text;
}

std::string address_text(int32_t value) { return dec(value) + " ($" + hex(static_cast<uint32_t>(value), 4) + ")"; }

std::string code_text(unsigned value) { return dec(value) + " ($" + hex(value, 2) + ")"; }

std::string double_text(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string quoted(std::string_view text) {
  std::string result = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      result += '\\';
      result += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      result += "\\x" + hex(c, 2);
    } else {
      result += static_cast<char>(c);
    }
  }
  return result + "\"";
}

std::string bytes_left(size_t count) {
  return dec(static_cast<int64_t>(count)) + (count == 1 ? " byte left" : " bytes left");
}

// ---- code names ----

const char *const REFERENCE_KINDS[] = {
    "16-bit",       "8-bit",         "8-bit second kind", "24-bit",        "16-bit third kind",
    "13-bit",       "32-bit",        "bits field",        "8-bit halved",  "16-bit second kind",
    "1 to 7 bits",  "10-bit",        "8-bit branch",      "12-bit branch", "pc-relative",
    "word address", "branch or jump"};
const char *const CALCULATION_KINDS[] = {"8-bit",  "16-bit",     "24-bit",       "not placed",         "13-bit",
                                         "32-bit", "bits field", "8-bit halved", "16-bit second kind", "10-bit",
                                         "7-bit",  "assertion",  "word address", "branch or jump"};
const char *const SECTION_TYPES[] = {"FREE",         "FORCE",           "OVERWRITE",    "HEADER",      "SEMIFREE",
                                     "ABSOLUTE",     "RAM_FREE",        "SUPERFREE",    "SEMISUBFREE", "RAM_FORCE",
                                     "RAM_SEMIFREE", "RAM_SEMISUBFREE", "SEMISUPERFREE"};
const char *const LABEL_KINDS[] = {"label", "symbol", "breakpoint"};
const char *const EXPORT_KINDS[] = {"value", "stack"};
const char *const ORDER_TYPES[] = {"after", "appendto"};
const char *const ITEM_TYPES[] = {"value", "operator", "label", "deleted", "stack", "string", "query"};
const char *const STATE_QUERIES[] = {"accu", "index", "align", "adl"};
const char *const OPERATORS[] = {
    "+",   "-",      "*",      "(",        ")",     "|",        "&",           "/",     "^",    "<<",   ">>",  "#",
    "~",   "lobyte", "hibyte", "!",        "bank",  "<",        ">",           "==",    "!=",   "<=",   ">=",  "||",
    "&&",  "loword", "hiword", "bankbyte", "round", "ceil",     "floor",       "min",   "max",  "sqrt", "abs", "cos",
    "sin", "tan",    "acos",   "asin",     "atan",  "negate",   "atan2",       "cosh",  "sinh", "tanh", "log", "log10",
    "pow", "clamp",  "sign",   "base",     "slot",  "slotbase", "slotaddress", "paword"};

template <size_t N>
constexpr unsigned table_size(const char *const (&)[N]) {
  return N;
}

// ---- reading ----

int fail(reader &r, size_t offset, const std::string &what) {
  if (r.error.empty()) {
    r.error = what;
    r.error_offset = offset;
  }
  return FAILED;
}

// Checks that `count` more bytes are there for a field of the given width.
int need(reader &r, size_t count, const char *width, const char *field) {
  if (r.size - r.pos >= count)
    return SUCCEEDED;
  return fail(r, r.pos,
              "truncated in " + r.where + ": expected " + width + " " + field + ", " + bytes_left(r.size - r.pos));
}

int get_u8(reader &r, const char *field, unsigned *value) {
  if (!need(r, 1, "byte", field))
    return FAILED;
  *value = r.bytes[r.pos++];
  return SUCCEEDED;
}

int get_i32(reader &r, const char *field, int32_t *value) {
  if (!need(r, 4, "int32", field))
    return FAILED;
  uint32_t bits = 0;
  for (int i = 0; i < 4; i++)
    bits = (bits << 8) | r.bytes[r.pos++];
  *value = static_cast<int32_t>(bits);
  return SUCCEEDED;
}

int get_f64(reader &r, const char *field, double *value) {
  if (!need(r, 8, "double", field))
    return FAILED;
  uint64_t bits = 0;
  for (int i = 7; i >= 0; i--)
    bits = (bits << 8) | r.bytes[r.pos + i];
  r.pos += 8;
  *value = std::bit_cast<double>(bits);
  return SUCCEEDED;
}

int get_cstring(reader &r, const char *field, std::string *text) {
  size_t start = r.pos;
  size_t end = start;
  while (end < r.size && r.bytes[end] != 0)
    end++;
  if (end == r.size)
    return fail(r, start, "truncated in " + r.where + ": expected NUL-terminated " + field + ", the file ends first");
  text->assign(reinterpret_cast<const char *>(r.bytes + start), end - start);
  r.pos = end + 1;
  return SUCCEEDED;
}

// A text ended by the next one-byte field: it runs up to the first byte that
// is a valid code of that field (0..last_code), which is left unread.
int get_name(reader &r, const char *field, unsigned last_code, const char *ender, std::string *text) {
  size_t start = r.pos;
  size_t end = start;
  while (end < r.size && r.bytes[end] > last_code)
    end++;
  if (end == r.size)
    return fail(r, start,
                "truncated in " + r.where + ": expected " + field + " ended by " + ender + ", the file ends first");
  text->assign(reinterpret_cast<const char *>(r.bytes + start), end - start);
  r.pos = end;
  return SUCCEEDED;
}

// A count of records that take at least `min_size` bytes each; a count that
// cannot fit in the rest of the file is rejected before any record is read.
int get_count(reader &r, const std::string &list, size_t min_size, int32_t *count) {
  r.where = list;
  size_t start = r.pos;
  if (!get_i32(r, "count", count))
    return FAILED;
  if (*count < 0)
    return fail(r, start, list + ": expected count 0 or more, found " + dec(*count));
  uint64_t needed = static_cast<uint64_t>(*count) * min_size;
  if (needed > r.size - r.pos)
    return fail(r, start,
                list + ": count " + dec(*count) + " runs past the end of the file (at least " +
                    dec(static_cast<int64_t>(needed)) + " bytes needed, " + dec(static_cast<int64_t>(r.size - r.pos)) +
                    " left)");
  return SUCCEEDED;
}

// Field readers that also append " key=value" to the line being built.
enum { AS_DECIMAL, AS_ADDRESS, AS_HEX };

int put_i32(reader &r, std::string &line, const char *key, int style = AS_DECIMAL, int32_t *out = nullptr) {
  int32_t value;
  if (!get_i32(r, key, &value))
    return FAILED;
  line += ' ';
  line += key;
  line += '=';
  if (style == AS_ADDRESS)
    line += address_text(value);
  else if (style == AS_HEX)
    line += "$" + hex(static_cast<uint32_t>(value), 8);
  else
    line += dec(value);
  if (out != nullptr)
    *out = value;
  return SUCCEEDED;
}

int put_u8(reader &r, std::string &line, const char *key, bool as_code = false, unsigned *out = nullptr) {
  unsigned value;
  if (!get_u8(r, key, &value))
    return FAILED;
  line += ' ';
  line += key;
  line += '=';
  line += as_code ? code_text(value) : dec(value);
  if (out != nullptr)
    *out = value;
  return SUCCEEDED;
}

// A code byte that must name one entry of `names`.
template <size_t N>
int put_code(reader &r, std::string &line, const char *key, const char *const (&names)[N], unsigned *out,
             unsigned first = 0) {
  size_t start = r.pos;
  unsigned value;
  if (!get_u8(r, key, &value))
    return FAILED;
  if (value < first || value >= first + N)
    return fail(r, start,
                "in " + r.where + ": expected " + key + " " + dec(first) + " to " + dec(first + N - 1) + ", found " +
                    dec(value));
  line += ' ';
  line += key;
  line += '=' + dec(value) + " (" + names[value - first] + ")";
  if (out != nullptr)
    *out = value;
  return SUCCEEDED;
}

int put_cstring(reader &r, std::string &line, const char *key, std::string *out = nullptr) {
  std::string text;
  if (!get_cstring(r, key, &text))
    return FAILED;
  line += ' ';
  line += key;
  line += '=' + quoted(text);
  if (out != nullptr)
    *out = std::move(text);
  return SUCCEEDED;
}

int expect_byte(reader &r, const char *field, unsigned expected, bool show_hex) {
  size_t start = r.pos;
  unsigned value;
  if (!get_u8(r, field, &value))
    return FAILED;
  if (value != expected)
    return fail(r, start,
                "in " + r.where + ": expected " + field + " " + (show_hex ? "$" + hex(expected, 2) : dec(expected)) +
                    ", found " + (show_hex ? "$" + hex(value, 2) : dec(value)));
  return SUCCEEDED;
}

std::string record_name(const char *kind, int32_t index) { return std::string(kind) + " " + dec(index); }

void hex_dump(reader &r, const unsigned char *data, size_t size, uint32_t first_offset) {
  for (size_t i = 0; i < size; i += 16) {
    std::string line = "  " + hex(static_cast<uint32_t>(first_offset + i), 4) + ":";
    for (size_t j = i; j < size && j < i + 16; j++)
      line += " " + hex(data[j], 2);
    r.out += line + "\n";
  }
}

// Where a reference or stack of an object file outside sections lands in the
// ROM image: the start of its bank plus its address inside the bank; -1 for
// a bank the header does not have.
int64_t rom_offset(const reader &r, int32_t bank, int32_t address) {
  if (bank < 0)
    return -1;
  if (!r.bank_starts.empty())
    return static_cast<size_t>(bank) < r.bank_starts.size() ? r.bank_starts[bank] + address : -1;
  return static_cast<int64_t>(bank) * r.bank_size + address;
}

void remember_fill(reader &r, int32_t section, int32_t bank, int32_t address, linker_fill fill) {
  const int64_t offset = section != 0 || r.library ? address : rom_offset(r, bank, address);
  if (offset >= 0)
    r.fills.emplace(std::make_pair(section, offset), std::move(fill));
}

// The bytes of a block (section 0) or a section: as a hex dump, or with
// --words and -d as words and instructions. RAM holds no code: -d shows a
// RAM section's (reserved) bytes as words.
void data_view(reader &r, const unsigned char *data, size_t size, uint32_t first_offset, int32_t section, bool ram) {
  if (!r.show_words && !r.show_instructions) {
    hex_dump(r, data, size, first_offset);
    return;
  }
  if (r.show_words || ram) {
    r.out += "  words\n";
    append_word_dump(data, size, first_offset, r.out);
  }
  if (r.show_instructions && !ram) {
    r.out += "  instructions\n";
    const fill_lookup lookup = [&r, section](uint32_t offset) -> const linker_fill * {
      auto found = r.fills.find(std::make_pair(section, static_cast<int64_t>(offset)));
      return found == r.fills.end() ? nullptr : &found->second;
    };
    append_disassembly(data, size, first_offset, lookup, r.out);
  }
}

// ---- records shared by both formats ----

int read_sources(reader &r) {
  int32_t count;
  if (!get_count(r, "sources", 9, &count))
    return FAILED;
  r.out += "sources count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("source", i);
    std::string line = "  " + r.where;
    if (!put_cstring(r, line, "name") || !put_i32(r, line, "id") || !put_i32(r, line, "crc", AS_HEX))
      return FAILED;
    r.out += line + "\n";
  }
  return SUCCEEDED;
}

int read_exports(reader &r) {
  int32_t count;
  if (!get_count(r, "exports", 9, &count))
    return FAILED;
  r.out += "exports count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("export", i);
    std::string line = "  " + r.where;
    std::string name;
    double value;
    if (!get_name(r, "name", 1, "kind 0 or 1", &name))
      return FAILED;
    line += " name=" + quoted(name);
    if (!put_code(r, line, "kind", EXPORT_KINDS, nullptr) || !get_f64(r, "value", &value))
      return FAILED;
    r.out += line + " value=" + double_text(value) + "\n";
  }
  return SUCCEEDED;
}

int read_labels(reader &r) {
  int32_t count;
  if (!get_count(r, "labels", r.library ? 17 : 26, &count))
    return FAILED;
  r.out += "labels count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("label", i);
    std::string line = "  " + r.where;
    std::string name;
    unsigned kind;
    size_t name_offset = r.pos;
    if (!get_name(r, "name", 2, "kind 0, 1 or 2", &name))
      return FAILED;
    if (r.bytes[r.pos] != 2)
      line += " name=" + quoted(name);
    else if (!name.empty())
      return fail(r, name_offset,
                  "in " + r.where + ": expected no name before breakpoint kind 2, found " + quoted(name));
    if (!put_code(r, line, "kind", LABEL_KINDS, &kind))
      return FAILED;
    int ok = r.library ? put_i32(r, line, "section") && put_i32(r, line, "file") && put_i32(r, line, "line") &&
                             put_i32(r, line, "address", AS_ADDRESS)
                       : put_u8(r, line, "slot") && put_i32(r, line, "file") && put_i32(r, line, "section") &&
                             put_i32(r, line, "address", AS_ADDRESS) && put_i32(r, line, "line") &&
                             put_i32(r, line, "bank") && put_i32(r, line, "base");
    if (!ok)
      return FAILED;
    r.out += line + "\n";
  }
  return SUCCEEDED;
}

// The bit fields of reference kinds 7 and 10.
int put_reference_bits(reader &r, std::string &line, unsigned kind) {
  if (kind == 7 && !put_u8(r, line, "bit_position"))
    return FAILED;
  if ((kind == 7 || kind == 10) && !put_u8(r, line, "bit_count"))
    return FAILED;
  return SUCCEEDED;
}

int read_references(reader &r) {
  int32_t count;
  if (!get_count(r, "references", r.library ? 19 : 28, &count))
    return FAILED;
  r.out += "references count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("reference", i);
    std::string line = "  " + r.where;
    unsigned kind, special;
    int32_t section = 0, address = 0, bank = 0;
    linker_fill fill;
    if (!put_cstring(r, line, "name", &fill.name) || !put_code(r, line, "kind", REFERENCE_KINDS, &kind) ||
        !put_u8(r, line, "special", true, &special))
      return FAILED;
    int ok = r.library ? put_i32(r, line, "section", AS_DECIMAL, &section) && put_i32(r, line, "file") &&
                             put_reference_bits(r, line, kind) && put_i32(r, line, "line") &&
                             put_i32(r, line, "address", AS_ADDRESS, &address)
                       : put_i32(r, line, "file") && put_reference_bits(r, line, kind) && put_u8(r, line, "slot") &&
                             put_i32(r, line, "section", AS_DECIMAL, &section) && put_i32(r, line, "line") &&
                             put_i32(r, line, "address", AS_ADDRESS, &address) &&
                             put_i32(r, line, "bank", AS_DECIMAL, &bank) && put_i32(r, line, "base");
    if (!ok)
      return FAILED;
    r.out += line + "\n";
    fill.kind = kind;
    fill.special = special;
    remember_fill(r, section, bank, address, std::move(fill));
  }
  return SUCCEEDED;
}

// One item of a stack, kept for the expression the instruction view shows.
struct stack_item_record {
  unsigned type = 0;
  unsigned sign = 0;
  double value = 0;
  std::string text;
};

// With `kept`, also collects the items.
int read_items(reader &r, unsigned count, const std::string &owner, std::vector<stack_item_record> *kept = nullptr) {
  if (static_cast<uint64_t>(count) * 3 > r.size - r.pos)
    return fail(r, r.pos,
                "in " + owner + ": " + dec(count) + " items run past the end of the file (at least " + dec(count * 3) +
                    " bytes needed, " + dec(static_cast<int64_t>(r.size - r.pos)) + " left)");
  for (unsigned i = 0; i < count; i++) {
    r.where = owner + " item " + dec(i);
    std::string line = "    item " + dec(i);
    stack_item_record item;
    unsigned &type = item.type;
    if (!put_code(r, line, "type", ITEM_TYPES, &type) || !put_u8(r, line, "sign", false, &item.sign))
      return FAILED;
    if (type == 2 || type == 5) {
      if (!put_cstring(r, line, "text", &item.text))
        return FAILED;
    } else {
      double &value = item.value;
      if (!get_f64(r, "value", &value))
        return FAILED;
      line += " value=" + double_text(value);
      const char *name = nullptr;
      if (type == 1 && value >= 0 && value < table_size(OPERATORS) && value == static_cast<unsigned>(value))
        name = OPERATORS[static_cast<unsigned>(value)];
      if (type == 6 && value >= 0 && value < table_size(STATE_QUERIES) && value == static_cast<unsigned>(value))
        name = STATE_QUERIES[static_cast<unsigned>(value)];
      if (name != nullptr)
        line += std::string(" (") + name + ")";
    }
    r.out += line + "\n";
    if (kept != nullptr)
      kept->push_back(std::move(item));
  }
  return SUCCEEDED;
}

// Where a stack's result goes and what it is, for the data views.
struct placement {
  int32_t address = 0;
  int32_t bank = 0;
  std::vector<stack_item_record> items;
};

// The items of a stack (postfix order) as an infix expression, for the
// instruction view: "table+4", "(a-b)/2", "max(x,3)". Empty when the items
// do not form one expression.
std::string expression_text(const std::vector<stack_item_record> &items) {
  // Binding of the binary operators by code (0: not binary).
  static const int BINARY[] = {90, 90, 100, 0, 0,  30, 50, 100, 100, 80, 80, 100, 40,
                               0,  0,  0,   0, 70, 70, 60, 60,  70,  70, 10, 20};
  struct part {
    std::string text;
    int binding;  // 1000 for an operand or a call
  };
  std::vector<part> parts;
  auto integral = [](double v) { return v >= -2147483648.0 && v < 2147483648.0 && v == static_cast<int32_t>(v); };
  for (const stack_item_record &item : items) {
    const std::string minus = item.sign != 0 ? "-" : "";
    if (item.type == 0) {
      parts.push_back(
          {minus + (integral(item.value) ? dec(static_cast<int32_t>(item.value)) : double_text(item.value)), 1000});
    } else if (item.type == 2) {
      parts.push_back({minus + item.text, 1000});
    } else if (item.type == 5) {
      parts.push_back({minus + quoted(item.text), 1000});
    } else if (item.type == 4 && integral(item.value)) {
      parts.push_back({minus + "stack " + dec(static_cast<int32_t>(item.value)), 1000});
    } else if (item.type == 6 && integral(item.value) && item.value >= 0 && item.value < table_size(STATE_QUERIES)) {
      parts.push_back({minus + STATE_QUERIES[static_cast<unsigned>(item.value)] + std::string("()"), 1000});
    } else if (item.type == 1 && integral(item.value) && item.value >= 0 && item.value < table_size(OPERATORS)) {
      const unsigned code = static_cast<unsigned>(item.value);
      const std::string name = OPERATORS[code];
      const int binding = code < sizeof(BINARY) / sizeof(BINARY[0]) ? BINARY[code] : 0;
      const size_t arguments = binding != 0                                                         ? 2
                               : code == 31 || code == 32 || code == 42 || code == 48 || code == 54 ? 2
                               : code == 49                                                         ? 3
                                                                                                    : 1;
      if (parts.size() < arguments || code == 3 || code == 4)
        return "";
      std::vector<part> args(parts.end() - static_cast<std::ptrdiff_t>(arguments), parts.end());
      parts.resize(parts.size() - arguments);
      std::string text;
      int result_binding = 1000;
      if (binding != 0) {
        const std::string left = args[0].binding < binding ? "(" + args[0].text + ")" : args[0].text;
        const std::string right = args[1].binding <= binding ? "(" + args[1].text + ")" : args[1].text;
        text = left + name + right;
        result_binding = binding;
      } else if (code == 13 || code == 14 || code == 15 || code == 16 || code == 41) {
        static const char *const PREFIX[] = {"<", ">", "!", ":"};
        const std::string prefix = code == 41 ? "-" : PREFIX[code - 13];
        text = prefix + (args[0].binding < 1000 ? "(" + args[0].text + ")" : args[0].text);
        result_binding = 110;
      } else {
        text = name + "(";
        for (size_t i = 0; i < args.size(); i++)
          text += (i > 0 ? "," : "") + args[i].text;
        text += ")";
      }
      if (item.sign != 0) {
        text = "-(" + text + ")";
        result_binding = 1000;
      }
      parts.push_back({text, result_binding});
    } else {
      return "";
    }
  }
  return parts.size() == 1 ? parts[0].text : "";
}

// The tail that stack and assertion records share: where the result goes
// (an object file adds slot, bank and base), then the items.
int read_placement_and_items(reader &r, std::string &line, unsigned items, const std::string &owner,
                             placement *where = nullptr) {
  placement ignored;
  placement &p = where != nullptr ? *where : ignored;
  int ok = r.library ? put_i32(r, line, "address", AS_ADDRESS, &p.address) && put_i32(r, line, "line")
                     : put_u8(r, line, "slot") && put_i32(r, line, "address", AS_ADDRESS, &p.address) &&
                           put_i32(r, line, "line") && put_i32(r, line, "bank", AS_DECIMAL, &p.bank) &&
                           put_i32(r, line, "base");
  if (!ok)
    return FAILED;
  r.out += line + "\n";
  return read_items(r, items, owner, &p.items);
}

int read_stacks(reader &r) {
  int32_t count;
  if (!get_count(r, "stacks", r.library ? 24 : 33, &count))
    return FAILED;
  r.out += "stacks count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("stack", i);
    std::string owner = r.where;
    std::string line = "  " + r.where;
    unsigned type, items, special, position;
    int32_t id, section;
    if (!put_i32(r, line, "id", AS_DECIMAL, &id))
      return FAILED;
    size_t type_offset = r.pos;
    if (!get_u8(r, "type", &type))
      return FAILED;
    unsigned kind = type & 0x7F;
    if (kind >= table_size(CALCULATION_KINDS))
      return fail(r, type_offset, "in " + r.where + ": expected calculation kind 0 to 13 in type, found " + dec(kind));
    line += " relative=" + dec(type >> 7) + " kind=" + dec(kind) + " (" + CALCULATION_KINDS[kind] + ")";
    if (!put_u8(r, line, "special", true, &special) || !put_i32(r, line, "section", AS_DECIMAL, &section) ||
        !put_i32(r, line, "file") || !put_u8(r, line, "items", false, &items) ||
        !put_u8(r, line, "position", false, &position))
      return FAILED;
    if (kind == 6 && (!put_u8(r, line, "bit_position") || !put_u8(r, line, "bit_count")))
      return FAILED;
    placement where;
    if (!read_placement_and_items(r, line, items, owner, &where))
      return FAILED;
    // A stack that no data uses fills nothing in.
    if (position == 1) {
      linker_fill fill;
      fill.is_calculation = true;
      fill.kind = kind;
      fill.special = special;
      const stack_item_record *only = where.items.size() == 1 ? &where.items[0] : nullptr;
      if (only != nullptr && only->type == 0 && only->sign == 0 && only->value >= -2147483648.0 &&
          only->value < 2147483648.0 && only->value == static_cast<int32_t>(only->value)) {
        fill.name = "$" + hex(static_cast<uint32_t>(static_cast<int32_t>(only->value)), 4);
      } else {
        const std::string expression = expression_text(where.items);
        fill.name = "stack " + dec(id) + (expression.empty() ? "" : " (" + expression + ")");
      }
      remember_fill(r, section, where.bank, where.address, std::move(fill));
    }
  }
  return SUCCEEDED;
}

int read_assertions(reader &r) {
  int32_t count;
  if (!get_count(r, "assertions", r.library ? 25 : 34, &count))
    return FAILED;
  r.out += "assertions count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("assertion", i);
    std::string owner = r.where;
    std::string line = "  " + r.where;
    static const char *const ACTIONS[] = {"ldwarning", "lderror"};
    unsigned items;
    if (!put_code(r, line, "action", ACTIONS, nullptr, 3) || !put_cstring(r, line, "message") ||
        !put_i32(r, line, "stack") || !expect_byte(r, "type", 11, false))
      return FAILED;
    line += " type=11";
    if (!put_i32(r, line, "section") || !put_i32(r, line, "file") || !put_u8(r, line, "items", false, &items) ||
        !put_u8(r, line, "position"))
      return FAILED;
    if (!read_placement_and_items(r, line, items, owner))
      return FAILED;
  }
  return SUCCEEDED;
}

int read_label_sizes(reader &r) {
  int32_t count;
  if (!get_count(r, "label_sizes", 5, &count))
    return FAILED;
  r.out += "label_sizes count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("label_size", i);
    std::string line = "  " + r.where;
    if (!put_cstring(r, line, "name") || !put_i32(r, line, "size", AS_ADDRESS))
      return FAILED;
    r.out += line + "\n";
  }
  return SUCCEEDED;
}

// List-file items: outside sections a `k` item has 10 values, inside 7.
int read_list_items(reader &r, int32_t count, bool outside, const char *indent, const std::string &owner) {
  static const char *const OUTSIDE[] = {"outer_line-1", "bytes", "address", "base", "bank",
                                        "slot",         "index", "line-1",  "file", "macro"};
  static const char *const INSIDE[] = {"outer_line-1", "bytes", "unused", "index", "line-1", "file", "macro"};
  for (int32_t i = 0; i < count; i++) {
    r.where = owner + " list " + dec(i);
    std::string line = std::string(indent) + "list " + dec(i);
    size_t start = r.pos;
    unsigned letter;
    if (!get_u8(r, "letter", &letter))
      return FAILED;
    if (letter == 'f') {
      line += " f";
      if (!put_i32(r, line, "file"))
        return FAILED;
    } else if (letter == 'k') {
      line += " k";
      int values = outside ? 10 : 7;
      for (int v = 0; v < values; v++) {
        const char *key = outside ? OUTSIDE[v] : INSIDE[v];
        if (!put_i32(r, line, key, outside && v == 2 ? AS_ADDRESS : AS_DECIMAL))
          return FAILED;
      }
    } else {
      return fail(r, start, "in " + r.where + ": expected letter 'k' or 'f', found " + dec(letter));
    }
    r.out += line + "\n";
  }
  return SUCCEEDED;
}

int read_list_globals(reader &r) {
  int32_t count;
  if (!get_count(r, "list_globals", 5, &count))
    return FAILED;
  r.out += "list_globals count=" + dec(count) + "\n";
  return read_list_items(r, count, true, "  ", "list_globals");
}

int read_orders(reader &r) {
  int32_t count;
  if (!get_count(r, "orders", 7, &count))
    return FAILED;
  r.out += "orders count=" + dec(count) + "\n";
  for (int32_t i = 0; i < count; i++) {
    r.where = record_name("order", i);
    std::string line = "  " + r.where;
    if (!put_i32(r, line, "section") || !put_code(r, line, "type", ORDER_TYPES, nullptr) ||
        !put_cstring(r, line, "name") || !put_cstring(r, line, "target"))
      return FAILED;
    r.out += line + "\n";
  }
  return SUCCEEDED;
}

// The section fields from size on, the image and the list-file block.
bool is_ram_section(unsigned type) { return type == 6 || type == 9 || type == 10 || type == 11; }

int read_section_tail(reader &r, std::string &line, int32_t section, bool ram) {
  int32_t size;
  if (!put_i32(r, line, "size", AS_ADDRESS, &size) || !put_i32(r, line, "alignment") || !put_i32(r, line, "offset") ||
      !put_i32(r, line, "priority") || !put_i32(r, line, "bit_window", AS_HEX) || !put_i32(r, line, "window_start") ||
      !put_i32(r, line, "window_end"))
    return FAILED;
  r.out += line + "\n";
  if (size < 0)
    return fail(r, r.pos, "in " + r.where + ": expected size 0 or more, found " + dec(size));
  if (static_cast<size_t>(size) > r.size - r.pos)
    return fail(r, r.pos,
                "in " + r.where + ": size " + dec(size) + " runs past the end of the file (" +
                    bytes_left(r.size - r.pos) + ")");
  data_view(r, r.bytes + r.pos, static_cast<size_t>(size), 0, section, ram);
  r.pos += static_cast<size_t>(size);
  size_t start = r.pos;
  unsigned present;
  if (!get_u8(r, "list present", &present))
    return FAILED;
  if (present == 0) {
    r.out += "  list none\n";
    return SUCCEEDED;
  }
  if (present != 1)
    return fail(r, start, "in " + r.where + ": expected list present 0 or 1, found " + dec(present));
  std::string owner = r.where;
  int32_t count;
  if (!get_count(r, owner + " list", 5, &count))
    return FAILED;
  r.out += "  list count=" + dec(count) + "\n";
  return read_list_items(r, count, false, "    ", owner);
}

// ---- the two file kinds ----

int read_object_header(reader &r) {
  r.where = "header";
  std::string line = "header";
  unsigned map;
  int32_t banks;
  if (!put_u8(r, line, "empty_fill", true) || !expect_byte(r, "reserved byte", 0, false) ||
      !expect_byte(r, "flags", 0x80, true) || !expect_byte(r, "format byte", 32, false))
    return FAILED;
  line += " flags=$80 format=32";
  for (int i = 0; i < 8; i++)
    if (!expect_byte(r, "reserved byte", 0, false))
      return FAILED;
  r.out += line + "\n";

  // Only a bank map lists a size per bank: the count alone needs no room.
  const size_t banks_offset = r.pos;
  if (!get_count(r, "rom_banks", 0, &banks))
    return FAILED;
  line = "rom_banks count=" + dec(banks);
  size_t map_offset = r.pos;
  if (!get_u8(r, "map", &map))
    return FAILED;
  if (map > 1)
    return fail(r, map_offset, "in rom_banks: expected map 0 or 1, found " + dec(map));
  line += " map=" + dec(map);
  if (map == 0) {
    if (!put_i32(r, line, "size", AS_ADDRESS, &r.bank_size))
      return FAILED;
    r.out += line + "\n";
  } else {
    const uint64_t needed = static_cast<uint64_t>(banks) * 4;
    if (needed > r.size - r.pos)
      return fail(r, banks_offset,
                  "rom_banks: count " + dec(banks) + " runs past the end of the file (at least " +
                      dec(static_cast<int64_t>(needed)) + " bytes needed, " +
                      dec(static_cast<int64_t>(r.size - r.pos)) + " left)");
    r.out += line + "\n";
    int64_t start = 0;
    for (int32_t i = 0; i < banks; i++) {
      r.where = record_name("bank", i);
      line = "  " + r.where;
      int32_t size;
      if (!put_i32(r, line, "size", AS_ADDRESS, &size))
        return FAILED;
      r.out += line + "\n";
      r.bank_starts.push_back(start);
      start += size;
    }
  }

  r.where = "slots";
  unsigned slots;
  if (!get_u8(r, "count", &slots))
    return FAILED;
  r.out += "slots count=" + dec(slots) + "\n";
  for (unsigned i = 0; i < slots; i++) {
    r.where = record_name("slot", static_cast<int32_t>(i));
    line = "  " + r.where;
    if (!put_i32(r, line, "address", AS_ADDRESS) || !put_i32(r, line, "size", AS_ADDRESS) ||
        !put_cstring(r, line, "name"))
      return FAILED;
    r.out += line + "\n";
  }
  return SUCCEEDED;
}

int read_lists(reader &r) {
  return read_sources(r) && read_exports(r) && read_labels(r) && read_references(r) && read_stacks(r) &&
         read_assertions(r) && read_label_sizes(r) && read_list_globals(r) && read_orders(r);
}

int read_object_data(reader &r) {
  int32_t blocks = 0, sections = 0;
  while (r.pos < r.size) {
    size_t start = r.pos;
    unsigned tag = r.bytes[r.pos++];
    if (tag == 0) {
      r.where = record_name("block", blocks++);
      std::string line = "block";
      int32_t first, length;
      if (!put_i32(r, line, "start", AS_ADDRESS, &first) || !put_i32(r, line, "length", AS_ADDRESS, &length))
        return FAILED;
      if (length < 0)
        return fail(r, r.pos, "in " + r.where + ": expected length 0 or more, found " + dec(length));
      if (static_cast<size_t>(length) > r.size - r.pos)
        return fail(r, r.pos,
                    "in " + r.where + ": length " + dec(length) + " runs past the end of the file (" +
                        bytes_left(r.size - r.pos) + ")");
      r.out += line + "\n";
      data_view(r, r.bytes + r.pos, static_cast<size_t>(length), static_cast<uint32_t>(first), 0, false);
      r.pos += static_cast<size_t>(length);
    } else if (tag == 1) {
      r.where = record_name("section", sections++);
      std::string line = "section";
      unsigned type;
      if (!put_cstring(r, line, "name") || !put_code(r, line, "type", SECTION_TYPES, &type) ||
          !put_u8(r, line, "keep") || !put_cstring(r, line, "namespace"))
        return FAILED;
      if (type == 12 && !put_cstring(r, line, "banks"))
        return FAILED;
      int32_t id;
      if (!put_cstring(r, line, "span") || !put_i32(r, line, "id", AS_DECIMAL, &id) || !put_u8(r, line, "slot") ||
          !put_i32(r, line, "file") || !put_i32(r, line, "address", AS_ADDRESS) || !put_i32(r, line, "bank") ||
          !put_i32(r, line, "base") || !read_section_tail(r, line, id, is_ram_section(type)))
        return FAILED;
    } else {
      size_t left = r.size - start;
      return fail(r, start,
                  "expected data tag 0 (outside-section block), 1 (section) or the end of the file, found " + dec(tag) +
                      "; " + dec(static_cast<int64_t>(left)) + (left == 1 ? " byte" : " bytes") + " left over");
    }
  }
  return SUCCEEDED;
}

int read_library_sections(reader &r) {
  int32_t sections = 0;
  while (r.pos < r.size) {
    r.where = record_name("section", sections++);
    std::string line = "section";
    std::string name;
    if (!get_name(r, "name", 12, "type 0 to 12", &name))
      return FAILED;
    line += " name=" + quoted(name);
    int32_t id;
    unsigned type;
    if (!put_code(r, line, "type", SECTION_TYPES, &type) || !put_u8(r, line, "keep") ||
        !put_cstring(r, line, "namespace") || !put_i32(r, line, "id", AS_DECIMAL, &id) || !put_i32(r, line, "file") ||
        !read_section_tail(r, line, id, is_ram_section(type)))
      return FAILED;
  }
  return SUCCEEDED;
}

int read_file(reader &r) {
  r.where = "header";
  if (r.size < 4)
    return fail(r, 0, "truncated in header: expected magic \"ZEBo\" or \"ZEBK\", " + bytes_left(r.size));
  std::string_view magic(reinterpret_cast<const char *>(r.bytes), 4);
  if (magic != "ZEBo" && magic != "ZEBK")
    return fail(r, 0, "expected magic \"ZEBo\" or \"ZEBK\", found " + quoted(magic));
  r.pos = 4;
  r.library = magic == "ZEBK";
  r.out += std::string(r.library ? "library" : "object") + " bytes=" + dec(static_cast<int64_t>(r.size)) + "\n";
  if (r.library) {
    if (!expect_byte(r, "flags", 0x11, true))
      return FAILED;
    r.out += "header flags=$11\n";
    if (!read_lists(r) || !read_library_sections(r))
      return FAILED;
  } else {
    if (!read_object_header(r) || !read_lists(r) || !read_object_data(r))
      return FAILED;
  }
  r.out += "end\n";
  return SUCCEEDED;
}

void write_all(FILE *stream, const std::string &text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char **argv) {
  const std::string usage =
      "zeb-objdump: prints an object or library file of zeb-cp1610 as text.\n"
      "Usage: zeb-objdump [--words] [-d] FILE\n"
      "  --words  show the data as 16-bit words at CP1610 word addresses\n"
      "  -d       disassemble the data into CP1610 instructions\n";
  if (argc == 1) {
    write_all(stdout, usage);
    return 0;
  }
  bool show_words = false, show_instructions = false;
  const char *path = nullptr;
  for (int i = 1; i < argc; i++) {
    const std::string_view arg = argv[i];
    if (arg == "--words") {
      show_words = true;
    } else if (arg == "-d") {
      show_instructions = true;
    } else if (path == nullptr && (arg.empty() || arg[0] != '-')) {
      path = argv[i];
    } else {
      write_all(stderr, usage);
      return 1;
    }
  }
  if (path == nullptr) {
    write_all(stderr, usage);
    return 1;
  }
  // stdio rather than streams: reading a directory must fail, not throw.
  FILE *file = std::fopen(path, "rb");
  if (file == nullptr) {
    write_all(stderr, std::string("zeb-objdump: cannot open \"") + path + "\".\n");
    return 1;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool read_failed = std::ferror(file) != 0;
  std::fclose(file);
  if (read_failed) {
    write_all(stderr, std::string("zeb-objdump: cannot read \"") + path + "\".\n");
    return 1;
  }
  reader r;
  r.show_words = show_words;
  r.show_instructions = show_instructions;
  r.bytes = bytes.data();
  r.size = bytes.size();
  if (!read_file(r)) {
    write_all(stderr, std::string("zeb-objdump: ") + path + ": offset " + dec(static_cast<int64_t>(r.error_offset)) +
                          " ($" + hex(static_cast<uint32_t>(r.error_offset), 4) + "): " + r.error + "\n");
    return 1;
  }
  write_all(stdout, r.out);
  return 0;
}
