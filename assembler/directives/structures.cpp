// .STRUCT, .ENUM and the bodies of RAM sections share one body reader: member
// lines with their sizes, unions of alternatives and embedded structures.
// When a body closes, two walks over its members give every named member its
// name (an offset definition, or in a RAM section a label with the space
// before it reserved) and then its size definitions.
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

structure_record *structures_first = nullptr;  // .ENDST adds to the front
int32_t struct_body_open = 0;
int32_t enum_body_open = 0;

namespace {

enum class body_kind { STRUCT, ENUM, RAM };

// Every record made (structures, enumerations, RAM bodies, alternatives),
// freed together at exit.
std::vector<structure_record *> all_structures;

struct union_entry {
  structure_record *enclosing = nullptr;
  std::vector<structure_record *> alternatives;
  int32_t start = 0;
  int32_t saved_largest = 0;
  int32_t widest_end = 0;  // the end of the widest alternative closed so far
};

// The body being read.
struct body_state {
  body_kind kind = body_kind::STRUCT;
  structure_record *top = nullptr;
  structure_record *current = nullptr;  // top, or the open alternative of the innermost union
  int32_t offset = 0;
  int32_t largest = 0;
  int32_t enum_base = 0;
  int32_t direction = 1;  // -1 for .ENUM ... DESC
  int32_t exported = 0;   // .ENUM ... EXPORT
  std::vector<union_entry> unions;
};
body_state body;

int refuse(const char *message) {
  report_error(error_type::DIRECTIVE_ERROR, "%s", message);
  return FAILED;
}

structure_record *new_structure(const char *out_of_memory) {
  structure_record *s = new (std::nothrow) structure_record;
  if (s == nullptr) {
    refuse(out_of_memory);
    return nullptr;
  }
  all_structures.push_back(s);
  return s;
}

void start_body(body_kind kind, structure_record *top) {
  body.kind = kind;
  body.top = top;
  body.current = top;
  body.offset = 0;
  body.largest = 0;
  body.enum_base = 0;
  body.direction = 1;
  body.exported = 0;
  body.unions.clear();
}

const char *unexpected_message() {
  switch (body.kind) {
    case body_kind::STRUCT:
      return "Unexpected symbol \"%s\" in .STRUCT.\n";
    case body_kind::ENUM:
      return "Unexpected symbol \"%s\" in .ENUM.\n";
    default:
      return "Unexpected symbol \"%s\" in .RAMSECTION.\n";
  }
}

int unexpected(const char *token) {
  report_error(error_type::DIRECTIVE_ERROR, unexpected_message(), token);
  return FAILED;
}

// A keyword's operand that turns out not to be an integer leaves the text as
// it was before the keyword: cursor, line, line marks and any stack it made.
struct text_position {
  int32_t cursor;
  int32_t line;
  int32_t line_start;
  size_t stream_place;
};

text_position remember_position() { return text_position{source_cursor, current_line(), at_line_start, stream_end()}; }

void return_to(const text_position &at, int read) {
  if (read == NUMBER_STACK)
    stack_delete(stack_get(last_stack_id, 0));
  source_cursor = at.cursor;
  if (!active_files.empty())
    active_files.back().line = at.line;
  at_line_start = at.line_start;
  stream_truncate(at.stream_place);
}

// The keyword (on this line) with an integer after it: SUCCEEDED with the
// value, NOT_RECOGNISED (position unchanged) when either is missing.
int keyword_with_integer(const char *keyword, int32_t *value) {
  if (at_end_of_line() || !compare_next_symbol(keyword))
    return NOT_RECOGNISED;
  const text_position at = remember_position();
  if (skip_next_token() == FAILED)
    return FAILED;
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    return_to(at, read);
    return NOT_RECOGNISED;
  }
  *value = number_value;
  return SUCCEEDED;
}

// --- Members ------------------------------------------------------------------

int add_member(member_record &&member) {
  const int64_t end = static_cast<int64_t>(body.offset) + member.size;
  if (end > INT32_MAX)
    return refuse("The structure is too large.\n");
  if (member.kind != MEMBER_OVERLAY && member.kind != MEMBER_OVERLAY_INSTANCE)
    body.offset = static_cast<int32_t>(end);
  if (end > body.largest)
    body.largest = static_cast<int32_t>(end);
  body.current->members.push_back(std::move(member));
  return SUCCEEDED;
}

struct type_row {
  const char *name;          // upper case; a leading dot makes an overlay member
  int32_t unit;              // bytes, or bytes per counted item
  bool counted;              // takes the number of items
  const char *missing_size;  // with the token as written for "%s"
};

const type_row type_rows[] = {
    {"DB", 1, false, nullptr},
    {"BYT", 1, false, nullptr},
    {"BYTE", 1, false, nullptr},
    {"DW", 2, false, nullptr},
    {"WORD", 2, false, nullptr},
    {"ADDR", 2, false, nullptr},
    {"DL", 3, false, nullptr},
    {"LONG", 3, false, nullptr},
    {"FARADDR", 3, false, nullptr},
    {"DD", 4, false, nullptr},
    {"DS", 1, true, "DS/DSB needs size.\n"},
    {"DSB", 1, true, "DS/DSB needs size.\n"},
    {"DSW", 2, true, "DSW needs size.\n"},
    {"DSL", 3, true, "DSL needs size.\n"},
    {"DSD", 4, true, "DSD needs size.\n"},
    {".DB", 1, false, nullptr},
    {".BYT", 1, false, nullptr},
    {".BYTE", 1, false, nullptr},
    {".DW", 2, false, nullptr},
    {".WORD", 2, false, nullptr},
    {".ADDR", 2, false, nullptr},
    {".DL", 3, false, nullptr},
    {".LONG", 3, false, nullptr},
    {".FARADDR", 3, false, nullptr},
    {".DD", 4, false, nullptr},
    {".DS", 1, true, "%s needs size.\n"},
    {".DSB", 1, true, "%s needs size.\n"},
    {".DSW", 2, true, "%s needs size.\n"},
    {".DSL", 3, true, ".DSL needs size.\n"},
    {".DSD", 4, true, ".DSD needs size.\n"},
};

const type_row *find_type(const char *token) {
  for (const type_row &row : type_rows)
    if (compare_ignoring_case(token, row.name) == 0)
      return &row;
  return nullptr;
}

int sized_member(const type_row &row, std::string &&name) {
  member_record member;
  member.name = std::move(name);
  member.kind = row.name[0] == '.' ? MEMBER_OVERLAY : MEMBER_PLAIN;
  member.size = row.unit;
  if (row.counted) {
    // The message quotes the type as written; token_buffer changes below.
    char written[16];
    copy_text_bounded(written, sizeof(written), token_buffer);
    const int read = at_end_of_line() ? NUMBER_END_OF_LINE : input_number();
    if (read == FAILED)
      return FAILED;
    // A count below 0 or one whose bytes do not fit in 32 bits would move the
    // later members backwards.
    const int64_t bytes = static_cast<int64_t>(number_value) * row.unit;
    if (read != SUCCEEDED || number_value < 0 || bytes > INT32_MAX) {
      report_error(error_type::DIRECTIVE_ERROR, row.missing_size, written);
      return FAILED;
    }
    member.size = static_cast<int32_t>(bytes);
  }
  return add_member(std::move(member));
}

int instance_member(bool overlay, std::string &&name) {
  if (at_end_of_line())
    return refuse("INSTANCEOF need a .STRUCT name.\n");
  if (get_next_plain_string() == FAILED)
    return FAILED;
  const structure_record *s = find_structure(label_text);
  if (s == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "No .STRUCT named \"%s\" available.\n", label_text);
    return FAILED;
  }
  int32_t size = 0;
  int32_t count = 1;
  int32_t first_index = 1;
  for (;;) {
    if (at_end_of_line())
      break;
    int32_t value = 0;
    int found = keyword_with_integer("SIZE", &value);
    if (found == SUCCEEDED) {
      if (value <= 0)
        return refuse("SIZE must be > 0.\n");
      if (value < s->size) {
        report_error(error_type::DIRECTIVE_ERROR,
                     ".STRUCT \"%s\"'s calculated size is %d, but explicitly given SIZE is %d -> make SIZE larger!\n",
                     s->name.c_str(), s->size, value);
        return FAILED;
      }
      size = value;
      continue;
    }
    if (found == FAILED)
      return FAILED;
    if (compare_next_symbol("SIZE"))
      break;
    found = keyword_with_integer("COUNT", &value);
    if (found == SUCCEEDED) {
      if (value <= 0)
        return refuse("COUNT must be > 0.\n");
      count = value;
      continue;
    }
    if (found == FAILED)
      return FAILED;
    if (compare_next_symbol("COUNT"))
      break;
    found = keyword_with_integer("STARTFROM", &value);
    if (found == SUCCEEDED) {
      if (value < 0)
        return refuse("STARTFROM needs to be >= 0.\n");
      first_index = value;
      continue;
    }
    if (found == FAILED)
      return FAILED;
    if (compare_next_symbol("STARTFROM"))
      break;
    const int read = input_number();
    if (read == FAILED)
      return FAILED;
    if (read == NUMBER_STRING) {
      report_error(error_type::DIRECTIVE_ERROR, "Expected the number of structures, got \"%s\" instead.\n", label_text);
      return FAILED;
    }
    if (read != SUCCEEDED)
      return refuse("Expected the number of structures.\n");
    if (number_value <= 0)
      return refuse("The number of structures must be greater than 0.\n");
    count = number_value;
  }
  member_record member;
  member.name = std::move(name);
  member.kind = overlay ? MEMBER_OVERLAY_INSTANCE : MEMBER_INSTANCE;
  member.structure = s;
  member.instance_size = size > 0 ? size : structure_instance_size(s);
  member.count = count;
  member.first_index = first_index;
  const int64_t total = static_cast<int64_t>(count) * member.instance_size;
  if (total > INT32_MAX)
    return refuse("The structure is too large.\n");
  member.size = static_cast<int32_t>(total);
  return add_member(std::move(member));
}

// The type token is in token_buffer.
int typed_member(std::string &&name) {
  if (compare_ignoring_case(token_buffer, "INSTANCEOF") == 0)
    return instance_member(false, std::move(name));
  if (compare_ignoring_case(token_buffer, ".INSTANCEOF") == 0)
    return instance_member(true, std::move(name));
  const type_row *row = find_type(token_buffer);
  if (row == nullptr)
    return unexpected(token_buffer);
  return sized_member(*row, std::move(name));
}

// A line that begins with a name: "name[:] type [operand]".
int named_member() {
  std::string name(token_buffer, static_cast<size_t>(token_length));
  if (!name.empty() && name.back() == ':')
    name.pop_back();
  if (body.kind == body_kind::STRUCT && name.size() == 1 && std::strchr("BWDLbwdl", name[0]) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR,
                 "'%c' doesn't work as a .STRUCT member name as the assembler confuses it with a size hint.\n",
                 name[0]);
    return FAILED;
  }
  const int read = get_next_token();
  if (read == FAILED)
    return FAILED;
  if (read == TOKEN_STRING)
    return unexpected(token_buffer);
  return typed_member(std::move(name));
}

// --- Unions --------------------------------------------------------------------

// The optional name of an alternative, on the directive's own line.
int alternative_name(std::string *name) {
  name->clear();
  if (at_end_of_line()) {
    // The line break is the directive's own: counted here.
    while (source_cursor < source_size && source_text[source_cursor] != '\n')
      source_cursor++;
    if (source_cursor < source_size) {
      source_cursor++;
      count_line_break();
    }
    return SUCCEEDED;
  }
  const int read = get_next_token();
  if (read == FAILED)
    return FAILED;
  name->assign(token_buffer, static_cast<size_t>(token_length));
  return SUCCEEDED;
}

int open_alternative(union_entry &entry) {
  std::string name;
  if (alternative_name(&name) == FAILED)
    return FAILED;
  structure_record *alternative = new_structure("Out of memory while allocating a new .UNION.\n");
  if (alternative == nullptr)
    return FAILED;
  alternative->name = std::move(name);
  entry.alternatives.push_back(alternative);
  body.current = alternative;
  body.offset = entry.start;
  body.largest = entry.start;
  return SUCCEEDED;
}

void close_alternative(union_entry &entry) {
  body.current->size = body.largest - entry.start;
  if (body.largest > entry.widest_end)
    entry.widest_end = body.largest;
}

int directive_union() {
  union_entry entry;
  entry.enclosing = body.current;
  entry.start = body.offset;
  entry.saved_largest = body.largest;
  entry.widest_end = body.offset;
  body.unions.push_back(std::move(entry));
  return open_alternative(body.unions.back());
}

int directive_nextu() {
  if (body.unions.empty())
    return refuse("There is no open .UNION.\n");
  close_alternative(body.unions.back());
  return open_alternative(body.unions.back());
}

int directive_endu() {
  if (body.unions.empty())
    return refuse("There is no open .UNION.\n");
  union_entry entry = std::move(body.unions.back());
  body.unions.pop_back();
  close_alternative(entry);
  body.current = entry.enclosing;
  body.offset = entry.start;
  body.largest = entry.saved_largest;
  member_record member;
  member.kind = MEMBER_UNION;
  member.size = entry.widest_end - entry.start;
  member.alternatives = std::move(entry.alternatives);
  return add_member(std::move(member));
}

// .ALIGN n inside a RAM section body: an unnamed member up to the next multiple.
int body_align() {
  if (input_number() != SUCCEEDED || number_value <= 1)
    return refuse(".ALIGN needs an integer greater than 1.\n");
  const int32_t n = number_value;
  if (sections_last == nullptr || sections_last->alignment % n != 0)
    return refuse(".ALIGN works currently in .RAMSECTIONs that have ALIGN that is a multiple of .ALIGN.\n");
  const int32_t remainder = body.offset % n;
  if (remainder == 0)
    return SUCCEEDED;
  member_record member;
  member.size = n - remainder;
  return add_member(std::move(member));
}

// --- The member walks ------------------------------------------------------------

// What walking a finished structure gives, kept once per structure so that an
// instance of it costs its own names and not a walk down every structure it
// embeds: the named members and instance elements in walk order (name after
// the prefix, offset, size) and the paddings of instances with a SIZE
// (offset = where the structure ends, size = the padding, end = where the
// instance ends).
struct flat_event {
  bool padding = false;
  std::string suffix;
  int32_t offset = 0;
  int32_t size = 0;
  int32_t end = 0;
};
struct flat_lists {
  std::vector<flat_event> named;  // under a prefix: suffixes begin with "."
  std::vector<flat_event> plain;  // under the empty prefix: whole names
};
std::unordered_map<const structure_record *, flat_lists> flattened;

// Stands for any prefix while a structure's named list is recorded.
const std::string PREFIX_PLACEHOLDER(1, '\x01');

// One walk over a body's members. The first walk names the members, the
// second defines their sizes; a recording walk fills a flat list instead.
struct walk_state {
  int pass = 1;
  int32_t offset = 0;   // where the next member starts
  int32_t written = 0;  // RAM bodies: how far the stream has reached
  int32_t line = 0;     // RAM bodies: the line of the field labels
  std::vector<flat_event> *record = nullptr;
  size_t strip = 0;  // the placeholder's length, cut from recorded names
};

std::string recorded_name(const walk_state &walk, const std::string &name) {
  return name.size() >= walk.strip ? name.substr(walk.strip) : std::string();
}

// RAM bodies: the stream up to the offset, the space in between reserved.
void reach(walk_state &walk, int32_t offset) {
  const int32_t gap = offset - walk.written;
  if (gap > 0)
    stream_command2(stream_op::FILL_8, gap, 0);
  else if (gap < 0)
    stream_command2(stream_op::SKIP, gap, 0);
  walk.written = offset;
}

// A named member (or instance element) at its offset.
int visit(walk_state &walk, const std::string &name, int32_t offset, int32_t size) {
  if (walk.record != nullptr) {
    flat_event event;
    event.suffix = recorded_name(walk, name);
    event.offset = offset;
    event.size = size;
    walk.record->push_back(std::move(event));
    return SUCCEEDED;
  }
  if (walk.pass == 2)
    return define_member_size(name, size, body.kind == body_kind::RAM, body.exported);
  if (body.kind == body_kind::RAM) {
    reach(walk, offset);
    stream_command(stream_op::LINE, walk.line);
    stream_command_text(stream_op::LABEL, name.c_str());
    return SUCCEEDED;
  }
  if (add_a_new_definition(name.c_str(), nullptr, DEFINITION_KIND_VALUE, 0,
                           static_cast<double>(body.enum_base) + offset) == FAILED)
    return FAILED;
  if (body.exported && add_to_export_list(name.c_str()) == FAILED)
    return FAILED;
  return SUCCEEDED;
}

// The padding after an instance whose SIZE is larger than its structure.
int pad_instance(walk_state &walk, const std::string &name, int32_t structure_end, int32_t padding, int32_t end) {
  if (walk.record != nullptr) {
    flat_event event;
    event.padding = true;
    event.suffix = recorded_name(walk, name);
    event.offset = structure_end;
    event.size = padding;
    event.end = end;
    walk.record->push_back(std::move(event));
    return SUCCEEDED;
  }
  if (walk.pass == 2) {
    if (!name.empty() && define_padding_size(body.kind == body_kind::RAM ? name_as_labelled(name) : name, padding,
                                             body.exported) == FAILED)
      return FAILED;
  } else if (body.kind == body_kind::RAM) {
    // The padding is reserved here, once: the next field starts after it.
    reach(walk, structure_end);
    stream_command2(stream_op::FILL_8, padding, emptyfill);
    walk.written = end;
  }
  return SUCCEEDED;
}

// prefix + suffix, with the length message naming the first part of it that
// is too long (as joining the names one by one would).
int prefixed_name(const std::string &prefix, const std::string &suffix, std::string *full) {
  full->reserve(prefix.size() + suffix.size());
  full->assign(prefix).append(suffix);
  if (full->size() <= static_cast<size_t>(MAX_NAME_LENGTH))
    return SUCCEEDED;
  size_t cut = full->find('.', static_cast<size_t>(MAX_NAME_LENGTH) + 1);
  if (cut == std::string::npos || cut < prefix.size())
    cut = full->size();
  const std::string shown = full->substr(0, cut);
  report_error(error_type::NONE, "The label \"%s\" is too long. Max label length is %d bytes.\n", shown.c_str(),
               MAX_NAME_LENGTH);
  return FAILED;
}

int walk_members(walk_state &walk, const structure_record *s, const std::string &prefix, bool descending);

// A finished structure's names under name, from offset at.
int walk_structure(walk_state &walk, const structure_record *s, const std::string &name, int32_t at) {
  const auto found = flattened.find(s);
  if (found == flattened.end()) {
    walk.offset = at;
    return walk_members(walk, s, name, false);
  }
  const bool named = !name.empty();
  std::string full;
  for (const flat_event &e : named ? found->second.named : found->second.plain) {
    if (!named)
      full = e.suffix;
    else if (prefixed_name(name, e.suffix, &full) == FAILED)
      return FAILED;
    const int result = e.padding ? pad_instance(walk, full, at + e.offset, e.size, at + e.end)
                                 : visit(walk, full, at + e.offset, e.size);
    if (result == FAILED)
      return FAILED;
  }
  return SUCCEEDED;
}

// The instances of an INSTANCEOF member from start; each is followed by the
// padding its SIZE adds.
int walk_instances(walk_state &walk, const member_record &m, const std::string &full, int32_t start) {
  const int32_t padding = m.instance_size - m.structure->size;
  for (int32_t i = 0; i < m.count; i++) {
    const int32_t at = start + i * m.instance_size;
    std::string name;
    if (m.count == 1) {
      name = full;
    } else if (!full.empty()) {
      if (join_member_path(full, std::to_string(static_cast<int64_t>(m.first_index) + i), &name) == FAILED)
        return FAILED;
      if (visit(walk, name, at, m.instance_size) == FAILED)
        return FAILED;
    }
    if (walk_structure(walk, m.structure, name, at) == FAILED)
      return FAILED;
    if (padding > 0 && pad_instance(walk, name, at + m.structure->size, padding, at + m.instance_size) == FAILED)
      return FAILED;
  }
  return SUCCEEDED;
}

// Keeps what walking s gives under a prefix and under none.
void flatten(const structure_record *s) {
  flat_lists &lists = flattened[s];
  walk_state walk;
  walk.record = &lists.named;
  walk.strip = PREFIX_PLACEHOLDER.size();
  if (walk_members(walk, s, PREFIX_PLACEHOLDER, false) == FAILED) {
    flattened.erase(s);
    return;
  }
  walk = walk_state();
  walk.record = &lists.plain;
  if (walk_members(walk, s, std::string(), false) == FAILED)
    flattened.erase(s);
}

int walk_members(walk_state &walk, const structure_record *s, const std::string &prefix, bool descending) {
  for (const member_record &m : s->members) {
    std::string full;
    if (m.name.empty())
      full = prefix;
    else if (join_member_path(prefix, m.name, &full) == FAILED)
      return FAILED;
    // In a descending enumeration a member's value is taken after its size
    // has been subtracted.
    const int32_t start = descending ? walk.offset - m.size : walk.offset;
    const bool advances = m.kind != MEMBER_OVERLAY && m.kind != MEMBER_OVERLAY_INSTANCE;
    const int32_t after = advances ? (descending ? start : start + m.size) : walk.offset;
    if (!m.name.empty() && visit(walk, full, start, m.size) == FAILED)
      return FAILED;
    if (m.kind == MEMBER_INSTANCE || m.kind == MEMBER_OVERLAY_INSTANCE) {
      if (walk_instances(walk, m, full, start) == FAILED)
        return FAILED;
    } else if (m.kind == MEMBER_UNION) {
      for (const structure_record *alternative : m.alternatives) {
        std::string inner;
        if (alternative->name.empty())
          inner = prefix;
        else if (join_member_path(prefix, alternative->name, &inner) == FAILED)
          return FAILED;
        walk.offset = start;
        if (walk_members(walk, alternative, inner, false) == FAILED)
          return FAILED;
      }
    }
    walk.offset = after;
  }
  return SUCCEEDED;
}

int walk_both(const std::string &prefix, walk_state *first) {
  walk_state walk;
  walk.line = current_line();
  if (walk_members(walk, body.top, prefix, body.direction < 0) == FAILED)
    return FAILED;
  *first = walk;
  walk = walk_state();
  walk.pass = 2;
  return walk_members(walk, body.top, prefix, body.direction < 0);
}

// --- Closing ------------------------------------------------------------------------

int close_struct() {
  structure_record *s = body.top;
  s->size = body.largest;
  walk_state walk;
  if (walk_both(s->name, &walk) == FAILED)
    return FAILED;
  if (s->explicit_size != -1 && s->explicit_size < s->size) {
    report_error(error_type::DIRECTIVE_ERROR,
                 ".STRUCT \"%s\"'s calculated size is %d, but explicitly given SIZE is %d -> make SIZE larger!\n",
                 s->name.c_str(), s->size, s->explicit_size);
    return FAILED;
  }
  if (options.sizeof_definitions_wanted) {
    if (s->name.size() > static_cast<size_t>(MAX_NAME_LENGTH) - 8) {
      report_error(error_type::DIRECTIVE_ERROR, ".STRUCT \"%s\"'s name is too long!\n", s->name.c_str());
      return FAILED;
    }
    if (define_member_size(s->name, structure_instance_size(s), 0, 0) == FAILED)
      return FAILED;
  }
  if (s->members.empty()) {
    report_error(error_type::DIRECTIVE_ERROR, ".STRUCT \"%s\" is empty!\n", s->name.c_str());
    return FAILED;
  }
  flatten(s);
  s->next = structures_first;
  structures_first = s;
  struct_body_open = 0;
  return SUCCEEDED;
}

int close_enum() {
  walk_state walk;
  if (walk_both("", &walk) == FAILED)
    return FAILED;
  enum_body_open = 0;
  return SUCCEEDED;
}

int close_ram_body() {
  walk_state walk;
  if (walk_both("", &walk) == FAILED)
    return FAILED;
  // The space after the last field label (a union's widest alternative among it).
  if (body.largest > walk.written)
    stream_command2(stream_op::SKIP, body.largest - walk.written, 0);
  return close_ramsection();
}

bool is_closing(const char *token) {
  switch (body.kind) {
    case body_kind::STRUCT:
      return compare_ignoring_case(token, ".ENDST") == 0;
    case body_kind::ENUM:
      return compare_ignoring_case(token, ".ENDE") == 0;
    default:
      return compare_ignoring_case(token, ".ENDS") == 0;
  }
}

int close_body() {
  if (!body.unions.empty())
    return refuse(".UNION not closed.\n");
  switch (body.kind) {
    case body_kind::STRUCT:
      return close_struct();
    case body_kind::ENUM:
      return close_enum();
    default:
      return close_ram_body();
  }
}

// Reads member lines until the body's closing directive.
int read_body() {
  for (;;) {
    const int read = get_next_token();
    if (read == FAILED)
      return FAILED;
    if (read == TOKEN_STRING)
      return unexpected(token_buffer);
    // The loader ends every text with its end marker, which no body takes;
    // this only keeps a damaged text from being read for ever.
    if (token_length == 0 && source_cursor >= source_size)
      return unexpected(token_buffer);
    int result;
    if (token_buffer[0] == '.') {
      const int conditional = dispatch_conditional_directive();
      if (conditional == FAILED)
        return FAILED;
      if (conditional == SUCCEEDED)
        continue;
      if (is_closing(token_buffer))
        return close_body();
      if (compare_ignoring_case(token_buffer, ".UNION") == 0)
        result = directive_union();
      else if (compare_ignoring_case(token_buffer, ".NEXTU") == 0)
        result = directive_nextu();
      else if (compare_ignoring_case(token_buffer, ".ENDU") == 0)
        result = directive_endu();
      else if (body.kind == body_kind::RAM && compare_ignoring_case(token_buffer, ".ALIGN") == 0)
        result = body_align();
      else if (compare_ignoring_case(token_buffer, ".INSTANCEOF") == 0)
        result = instance_member(true, std::string());
      else
        return unexpected(token_buffer);
    } else if (compare_ignoring_case(token_buffer, "INSTANCEOF") == 0) {
      result = instance_member(false, std::string());
    } else {
      result = named_member();
    }
    if (result == FAILED)
      return FAILED;
  }
}

}  // namespace

const structure_record *find_structure(const char *name) {
  for (const structure_record *s = structures_first; s != nullptr; s = s->next)
    if (s->name == name)
      return s;
  return nullptr;
}

int32_t structure_instance_size(const structure_record *s) {
  return s->explicit_size > s->size ? s->explicit_size : s->size;
}

int directive_struct(int) {
  if (inside_dstruct)
    return refuse("You can't use .STRUCT inside .DSTRUCT.\n");
  structure_record *s = new_structure("Out of memory while allocating a new .STRUCT.\n");
  if (s == nullptr)
    return FAILED;
  if (get_next_plain_string() == FAILED)
    return FAILED;
  s->name = label_text;
  int32_t size = 0;
  const int found = keyword_with_integer("SIZE", &size);
  if (found == FAILED)
    return FAILED;
  if (found == SUCCEEDED) {
    if (size <= 0)
      return refuse("SIZE must be > 0.\n");
    s->explicit_size = size;
  }
  start_body(body_kind::STRUCT, s);
  struct_body_open = 1;
  return read_body();
}

int directive_enum(int) {
  if (inside_dstruct)
    return refuse("You can't use start an .ENUM inside .DSTRUCT.\n");
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED)
    return refuse(".ENUM needs a starting value.\n");
  const int32_t start = number_value;
  int32_t direction = 1;
  int32_t exported = 0;
  for (;;) {
    if (at_end_of_line())
      break;
    if (compare_next_symbol("ASC"))
      direction = 1;
    else if (compare_next_symbol("DESC"))
      direction = -1;
    else if (compare_next_symbol("EXPORT"))
      exported = 1;
    else
      break;
    if (skip_next_token() == FAILED)
      return FAILED;
  }
  structure_record *s = new_structure("Out of memory while parsing .ENUM.\n");
  if (s == nullptr)
    return FAILED;
  start_body(body_kind::ENUM, s);
  body.enum_base = start;
  body.direction = direction;
  body.exported = exported;
  enum_body_open = 1;
  return read_body();
}

int read_ramsection_body() {
  structure_record *s = new_structure("Out of memory while parsing .RAMSECTION.\n");
  if (s == nullptr)
    return FAILED;
  start_body(body_kind::RAM, s);
  ramsection_body_open = 1;
  return read_body();
}

void free_structures() {
  for (structure_record *s : all_structures)
    delete s;
  all_structures.clear();
  flattened.clear();
  structures_first = nullptr;
  struct_body_open = 0;
  enum_body_open = 0;
  body = body_state();
}

// "prefix.name", or name alone after an empty prefix; the length is checked
// against the label limit before the name is built.
int join_member_path(const std::string &prefix, const std::string &name, std::string *full) {
  if (prefix.empty()) {
    *full = name;
    return SUCCEEDED;
  }
  if (prefix.size() + 1 + name.size() > static_cast<size_t>(MAX_NAME_LENGTH)) {
    std::string shown = prefix + "." + name;
    report_error(error_type::NONE, "The label \"%s\" is too long. Max label length is %d bytes.\n", shown.c_str(),
                 MAX_NAME_LENGTH);
    return FAILED;
  }
  full->reserve(prefix.size() + 1 + name.size());
  full->assign(prefix).append(1, '.').append(name);
  return SUCCEEDED;
}
