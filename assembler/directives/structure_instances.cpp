// .DSTRUCT: an initialised instance of a structure, from a value list in
// member order or member by member with data directives (VALUES ... .ENDST).
// The instance and its members get labels and size definitions; the "e"
// stream commands let phases 3 and 4 put members given in any order at
// their offsets.
#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

int refuse(const char *message) {
  report_error(error_type::DIRECTIVE_ERROR, "%s", message);
  return FAILED;
}

// An overlay member lies over the bytes that follow it and takes no room of its own. label_walk
// and lookup_path both step by this rule; if they differed, labels and data would disagree about
// offsets.
bool advances(const member_record &m) { return m.kind != MEMBER_OVERLAY && m.kind != MEMBER_OVERLAY_INSTANCE; }

// A member without a name passes its parent's prefix on, so the members inside it are named as if
// they stood directly in the parent.
int member_name(const std::string &prefix, const member_record &m, std::string *full) {
  if (m.name.empty()) {
    *full = prefix;
    return SUCCEEDED;
  }
  return join_member_path(prefix, m.name, full);
}

int element_name(const std::string &full, const member_record &m, int32_t i, std::string *name) {
  // A single instance has no index in its name. With a count of 3 and first_index 1, the elements
  // are numbered 1, 2 and 3. The sum is made in 64 bits so that it cannot overflow.
  if (m.count == 1) {
    *name = full;
    return SUCCEEDED;
  }
  return join_member_path(full, std::to_string(static_cast<int64_t>(m.first_index) + i), name);
}

void write_label(const std::string &name) {
  // The line command goes before the label, so the label is tied to the source line being read.
  stream_command(stream_op::LINE, current_line());
  stream_command_text(stream_op::LABEL, name.c_str());
}

// A label with its size definitions.
int label_with_size(const std::string &name, int32_t size, int32_t padding) {
  write_label(name);
  const std::string labelled = name_as_labelled(name);
  if (define_member_size(labelled, size, 0, 0) == FAILED)
    return FAILED;
  // No padding definition is made when there is none; directive_dstruct treats the instance itself
  // differently and defines a padding of 0 too when a SIZE is in force.
  if (padding > 0 && define_padding_size(labelled, padding, 0) == FAILED)
    return FAILED;
  return SUCCEEDED;
}

// A count of zero or less writes nothing, so callers can pass a computed difference without
// testing it.
void pad(int32_t count) {
  for (int32_t i = 0; i < count; i++)
    stream_command(stream_op::BYTE, emptyfill);
}

// --- Labels only ---------------------------------------------------------------------

// The labels of a structure's members from base, reached with "o" moves from
// *position (both relative to where the walk began).
int label_walk(const structure_record *s, const std::string &prefix, int32_t base, int32_t *position) {
  // offset is where the current member lies by the layout, *position where the stream stands. They
  // are kept apart because unnamed members advance the first without moving the second.
  int32_t offset = base;
  for (const member_record &m : s->members) {
    std::string full;
    if (member_name(prefix, m, &full) == FAILED)
      return FAILED;
    if (!m.name.empty() && !full.empty()) {
      // The move may be negative: after a label at 6 inside one union alternative, a label at 4 in
      // the next one needs a skip of -2. No command is written for a distance of 0.
      if (offset != *position)
        stream_command2(stream_op::SKIP, offset - *position, 0);
      *position = offset;
      if (label_with_size(full, m.size, 0) == FAILED)
        return FAILED;
    }
    if (m.kind == MEMBER_INSTANCE || m.kind == MEMBER_OVERLAY_INSTANCE) {
      for (int32_t i = 0; i < m.count; i++) {
        std::string name;
        if (element_name(full, m, i, &name) == FAILED)
          return FAILED;
        // Elements are instance_size apart, which includes padding: with instance_size 8, element
        // 2 starts 16 bytes after element 0.
        const int32_t at = offset + i * m.instance_size;
        // With one element the member's own label already stands at this place under the same
        // name, so a second one would be a duplicate.
        if (m.count > 1 && !full.empty()) {
          if (at != *position)
            stream_command2(stream_op::SKIP, at - *position, 0);
          *position = at;
          if (label_with_size(name, m.instance_size, m.instance_size - m.structure->size) == FAILED)
            return FAILED;
        }
        // position is passed on by pointer, so a nested walk leaves it at its last label and the
        // next move here starts from there. It is not returned to the start; the caller must allow
        // for that.
        if (label_walk(m.structure, name, at, position) == FAILED)
          return FAILED;
      }
    } else if (m.kind == MEMBER_UNION) {
      // Alternatives share their storage, so each walk starts from the same offset; just the
      // union's own size moves the offset on below.
      for (const structure_record *alternative : m.alternatives) {
        std::string inner = prefix;
        if (!alternative->name.empty() && join_member_path(prefix, alternative->name, &inner) == FAILED)
          return FAILED;
        if (label_walk(alternative, inner, offset, position) == FAILED)
          return FAILED;
      }
    }
    if (advances(m))
      offset += m.size;
  }
  return SUCCEEDED;
}

// --- The list form ---------------------------------------------------------------------

struct list_state {
  // The outermost structure, kept through the recursion because its name stands in for the
  // instance's in messages when the prefix is empty.
  const structure_record *top;
  bool labels;
  int current;  // the input_number result of the value not yet used
};

// The value in hand goes to a plain member; then the next one is read.
int write_value(list_state &list, const member_record &m, const std::string &prefix) {
  // The line ran out of values: the member's bytes are skipped, not filled. current stays at the
  // end of the line, so the members after it are skipped as well. Two values for three members
  // leave the third one without data.
  if (list.current == NUMBER_END_OF_LINE) {
    stream_command2(stream_op::SKIP, m.size, 0);
    return SUCCEEDED;
  }
  const char *owner = prefix.empty() ? list.top->name.c_str() : prefix.c_str();
  // The row is the member's size minus 1, the column the kind of value: an immediate number, a
  // label reference or a stored calculation. A label for a two-byte member gives REF_16.
  static const stream_op ops[4][3] = {{stream_op::BYTE, stream_op::REF_8_SECOND, stream_op::CALC_8},
                                      {stream_op::WORD, stream_op::REF_16, stream_op::CALC_16},
                                      {stream_op::VALUE_24, stream_op::REF_24, stream_op::CALC_24},
                                      {stream_op::VALUE_32, stream_op::REF_32, stream_op::CALC_32}};
  const bool fixed_width = m.size >= 1 && m.size <= 4;
  switch (list.current) {
    case NUMBER_STRING: {
      int32_t length = string_size;
      // A string fills the member alone: "AB" in a member of 4 bytes writes two characters and two
      // emptyfill bytes, while a string of 6 is cut to 4 with a warning.
      if (length > m.size) {
        report_error(error_type::WARNING,
                     "String \"%s\" doesn't fit into the %d bytes of \"%s.%s\". Discarding the overflow.\n", label_text,
                     m.size, owner, m.name.c_str());
        length = m.size;
      }
      for (int32_t i = 0; i < length; i++)
        stream_command(stream_op::BYTE, static_cast<int8_t>(label_text[i]));
      pad(m.size - length);
      break;
    }
    case SUCCEEDED: {
      // Leaves the switch without output; the test after it reports the size. The table has rows
      // for 1 to 4 bytes, so indexing it here would go out of bounds.
      if (!fixed_width)
        break;
      const int bits = 8 * m.size;
      if (!data_value_fits(number_value, bits)) {
        report_error(error_type::DIRECTIVE_ERROR, "\"%s.%s\" expects %d-bit data, %d is out of range!\n", owner,
                     m.name.c_str(), bits, number_value);
        return FAILED;
      }
      stream_command(ops[m.size - 1][0], number_value);
      break;
    }
    case NUMBER_LABEL:
      if (!fixed_width)
        break;
      stream_command(stream_op::LINE, current_line());
      stream_command_text(ops[m.size - 1][1], label_text);
      break;
    case NUMBER_STACK:
      if (!fixed_width)
        break;
      stream_command(ops[m.size - 1][2], last_stack_id);
      break;
    default:
      return FAILED;
  }
  if (list.current != NUMBER_STRING && !fixed_width) {
    report_error(error_type::DIRECTIVE_ERROR, "Internal error, unhandled it->size %d. Please submit a bug report!\n",
                 m.size);
    return FAILED;
  }
  // Reads ahead, so that the next member finds its value in hand. The value lives in the reader's
  // globals such as number_value and label_text, so nothing between this call and its use may read
  // another one.
  list.current = input_number();
  return list.current == FAILED ? FAILED : SUCCEEDED;
}

int list_walk(list_state &list, const structure_record *s, const std::string &prefix) {
  for (const member_record &m : s->members) {
    std::string full;
    if (member_name(prefix, m, &full) == FAILED)
      return FAILED;
    // Written before the member's data, so the label stands at its first byte.
    if (list.labels && !m.name.empty() && label_with_size(full, m.size, 0) == FAILED)
      return FAILED;
    switch (m.kind) {
      case MEMBER_UNION:
        return refuse(".DSTRUCT doesn't support structs with unions.\n");
      case MEMBER_OVERLAY:
      case MEMBER_OVERLAY_INSTANCE:
        // An overlay takes no value from the list and writes no bytes. With labels on, its own
        // label has just been written at the place where the next member begins.
        break;
      case MEMBER_INSTANCE: {
        if (m.count > 1 && list.labels && !full.empty()) {
          // The unindexed name's labels stand at the first element.
          int32_t position = 0;
          // The loop below names members by element index, so the names without an index have to
          // be made here. No data is written by this walk.
          if (label_walk(m.structure, full, 0, &position) == FAILED)
            return FAILED;
          // label_walk leaves the stream at its last label; moving back by that distance lets the
          // data start at the first element.
          if (position != 0)
            stream_command2(stream_op::SKIP, -position, 0);
        }
        for (int32_t i = 0; i < m.count; i++) {
          std::string name;
          if (element_name(full, m, i, &name) == FAILED)
            return FAILED;
          // The room between elements: a structure of 6 bytes with instance_size 8 gets 2 fill
          // bytes after each element's values, the last one included.
          const int32_t padding = m.instance_size - m.structure->size;
          if (m.count > 1 && list.labels && !full.empty() && label_with_size(name, m.instance_size, padding) == FAILED)
            return FAILED;
          if (list_walk(list, m.structure, name) == FAILED)
            return FAILED;
          pad(padding);
        }
        break;
      }
      default:
        if (write_value(list, m, prefix) == FAILED)
          return FAILED;
        break;
    }
  }
  return SUCCEEDED;
}

int list_form(const structure_record *s, const std::string &instance, bool labels, int32_t padding) {
  if (!at_end_of_line() && compare_next_symbol("DATA") && skip_next_token() == FAILED)
    return FAILED;
  // The first value is read before the walk, because write_value expects one in hand and reads the
  // next after using it.
  list_state list{s, labels, input_number()};
  if (list.current == FAILED)
    return FAILED;
  if (list.current == NUMBER_LABEL) {
    const size_t length = std::strlen(label_text);
    // A word with a colon as the first value is a label definition, not data, so it is refused
    // before it can be written as a reference.
    if (length > 0 && label_text[length - 1] == ':')
      return refuse("Label in a wrong place?\n");
  }
  if (list_walk(list, s, instance) == FAILED)
    return FAILED;
  pad(padding);
  // The walk used one value per plain member and read one beyond. Anything but the end of the line
  // here means that a value was left over.
  if (list.current != NUMBER_END_OF_LINE) {
    report_error(error_type::DIRECTIVE_ERROR, "Too much data for structure \"%s\".\n", s->name.c_str());
    return FAILED;
  }
  count_line_break();
  return SUCCEEDED;
}

// --- The VALUES form --------------------------------------------------------------------

// Member offsets inside s, which starts at base.
int lookup_path(const structure_record *s, const char *path, int32_t base, int32_t *offset, int32_t *size) {
  // Returns the first match in member order and writes offset and size on success alone, so a
  // failed try in one branch can be followed by the next.
  int32_t at = base;
  const size_t path_length = std::strlen(path);
  for (const member_record &m : s->members) {
    const size_t name_length = m.name.size();
    const bool named = name_length > 0;
    if (named && path_length == name_length && m.name == path) {
      *offset = at;
      *size = m.size;
      return SUCCEEDED;
    }
    // For the path "pos.x" and a member "pos", the character at index 3 is the dot and the rest
    // starts at index 4. At least one character must follow the dot.
    const bool inside = named && path_length > name_length + 1 && path[name_length] == '.' &&
                        std::memcmp(path, m.name.data(), name_length) == 0;
    if (m.kind == MEMBER_INSTANCE || m.kind == MEMBER_OVERLAY_INSTANCE) {
      // Members of an unnamed instance are reached without a step in the path, matching the names
      // that member_name gives them.
      if (!named && lookup_path(m.structure, path, at, offset, size) == SUCCEEDED)
        return SUCCEEDED;
      if (inside && m.count == 1 && lookup_path(m.structure, path + name_length + 1, at, offset, size) == SUCCEEDED)
        return SUCCEEDED;
      if (inside && m.count > 1) {
        const char *digits = path + name_length + 1;
        char *end = nullptr;
        const long index = std::strtol(digits, &end, 10);
        // strtol also accepts leading blanks and signs, so the first character is required to be a
        // digit, and the number must end at a dot or at the end of the path.
        const bool whole = end != digits && *digits >= '0' && *digits <= '9' && (*end == '\0' || *end == '.');
        if (whole && index >= m.first_index && index - m.first_index < m.count) {
          // With first_index 1 and instance_size 6, "foes.3.x" selects the third element, 2 * 6 =
          // 12 bytes past the member's start; "x" is then looked up inside it.
          const int32_t element = at + static_cast<int32_t>(index - m.first_index) * m.instance_size;
          if (*end == '\0') {
            *offset = element;
            *size = m.instance_size;
            return SUCCEEDED;
          }
          if (lookup_path(m.structure, end + 1, element, offset, size) == SUCCEEDED)
            return SUCCEEDED;
        }
      }
    } else if (m.kind == MEMBER_UNION) {
      for (const structure_record *alternative : m.alternatives) {
        const size_t alternative_length = alternative->name.size();
        if (alternative_length == 0) {
          // A nameless alternative adds nothing to the path, so the whole path is tried in it. If
          // that fails, the remaining alternatives and members are still searched.
          if (lookup_path(alternative, path, at, offset, size) == SUCCEEDED)
            return SUCCEEDED;
        } else if (path_length > alternative_length + 1 && path[alternative_length] == '.' &&
                   std::memcmp(path, alternative->name.data(), alternative_length) == 0 &&
                   lookup_path(alternative, path + alternative_length + 1, at, offset, size) == SUCCEEDED) {
          return SUCCEEDED;
        }
      }
    }
    if (advances(m))
      at += m.size;
  }
  return FAILED;
}

int parse_error() { return refuse("Error parsing .DSTRUCT.\n"); }

int values_form(const structure_record *s, const std::string &instance, bool labels, int32_t padding) {
  if (inside_dstruct)
    return refuse("You can't have nested .DSTRUCT's.\n");
  // While this is set, .SECTION, .RAMSECTION and .ENDS refuse to run, so the data directives
  // dispatched below cannot change the section halfway through an instance.
  inside_dstruct = 1;
  stream_command2(stream_op::STRUCT_POSITION, s->size, STRUCT_INSTANCE_START);
  // Set when the inner loop stopped at a token that does not belong to the member's data; the
  // outer loop then uses that token instead of reading another.
  bool token_in_hand = false;
  for (;;) {
    if (!token_in_hand && get_next_token() == FAILED)
      return parse_error();
    token_in_hand = false;
    // The loader ends every text with its end marker; this only keeps a
    // damaged text from being read for ever.
    if (token_length == 0 && source_cursor >= source_size)
      return parse_error();
    if (token_buffer[0] == '.') {
      if (compare_ignoring_case(token_buffer, ".ENDST") == 0)
        break;
      // Conditionals may stand between members. A handled one goes back for a new token, while a
      // word that is none falls through and is looked up as a member name.
      const int conditional = dispatch_conditional_directive();
      if (conditional == FAILED)
        return FAILED;
      if (conditional == SUCCEEDED)
        continue;
    }
    // A member may be written "x:" or "x"; the colon is cut off so that both match the name in the
    // structure.
    if (token_length > 0 && token_buffer[token_length - 1] == ':')
      token_buffer[--token_length] = 0;
    int32_t offset = 0;
    int32_t size = 0;
    if (lookup_path(s, token_buffer, 0, &offset, &size) == FAILED) {
      report_error(error_type::DIRECTIVE_ERROR, ".DSTRUCT: Couldn't find field \"%s\" in structure \"%s\".\n",
                   token_buffer, s->name.c_str());
      return FAILED;
    }
    stream_command(stream_op::LINE, current_line());
    // Announces where the following data belongs and how many bytes the member has, which is what
    // lets members come in another order than in the structure.
    stream_command2(stream_op::STRUCT_POSITION, offset, size);
    // The member's data: directives until a token that is none.
    for (;;) {
      const int read = get_next_token();
      if (read == FAILED)
        return parse_error();
      // .ENDST is tested before dispatching, so it reaches the outer loop, which closes the
      // instance.
      if (read != SUCCEEDED || token_buffer[0] != '.' || compare_ignoring_case(token_buffer, ".ENDST") == 0)
        break;
      const int result = dispatch_directive();
      if (result == FAILED)
        return FAILED;
      if (result == NOT_A_DIRECTIVE)
        break;
      if (result != SUCCEEDED)
        return parse_error();
    }
    token_in_hand = true;
  }
  stream_command2(stream_op::STRUCT_POSITION, 0, STRUCT_FIELDS_DONE);
  // The labels wait until the data is done, because the members may have come in any order; the
  // walk then goes through the layout from offset 0.
  if (labels && !instance.empty()) {
    int32_t position = 0;
    if (label_walk(s, instance, 0, &position) == FAILED)
      return FAILED;
  }
  // Gives the full size as the position, wherever the label walk stopped. The padding comes after
  // this marker, so it follows the structure's own bytes.
  stream_command2(stream_op::STRUCT_POSITION, s->size, STRUCT_INSTANCE_END);
  pad(padding);
  inside_dstruct = 0;
  return SUCCEEDED;
}

// The names of the header are names, never expressions, even when the
// value list after them holds a calculation.
int read_header_name() {
  mode_switch calculations(&input_number_expects_calculations, 0);
  return input_number();
}

}  // namespace

// The offset counts from the start of s. On FAILED neither output has been changed, and no error
// is reported here.
int find_member_path(const structure_record *s, const char *path, int32_t *offset, int32_t *size) {
  return lookup_path(s, path, 0, offset, size);
}

int directive_dstruct(int) {
  std::string instance;
  // Without a name before INSTANCEOF, instance stays empty and the instance gets no label or size
  // definitions of its own.
  if (compare_next_symbol("INSTANCEOF")) {
    if (skip_next_token() == FAILED)
      return FAILED;
  } else {
    const int read = read_header_name();
    if (read == FAILED)
      return FAILED;
    if (read != NUMBER_LABEL)
      return refuse(".DSTRUCT needs a name for the instance.\n");
    // Copied, because reading the structure's name overwrites label_text.
    instance = label_text;
    if (!at_end_of_line() && compare_next_symbol("INSTANCEOF") && skip_next_token() == FAILED)
      return FAILED;
  }
  const int read = at_end_of_line() ? NUMBER_END_OF_LINE : read_header_name();
  if (read == FAILED)
    return FAILED;
  if (read != NUMBER_LABEL)
    return refuse(".DSTRUCT needs a structure name.\n");
  const structure_record *s = find_structure(label_text);
  if (s == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Reference to an unidentified structure \"%s\".\n", label_text);
    return FAILED;
  }

  // A SIZE on the line replaces the structure's own; with neither, the value stays -1 and no
  // padding is defined.
  int32_t size = s->explicit_size;  // -1: no SIZE in force
  bool labels = true;
  for (;;) {
    if (at_end_of_line())
      break;
    if (compare_next_symbol("NOLABELS")) {
      labels = false;
    } else if (compare_next_symbol("SIZE")) {
      if (skip_next_token() == FAILED)
        return FAILED;
      if (input_number() != SUCCEEDED)
        return refuse("SIZE needs an immediate value.\n");
      if (number_value <= 0)
        return refuse("SIZE must be > 0.\n");
      if (number_value < s->size) {
        report_error(error_type::DIRECTIVE_ERROR,
                     ".STRUCT \"%s\"'s size is %d, but SIZE is %d which is smaller -> please increase SIZE!\n",
                     s->name.c_str(), s->size, number_value);
        return FAILED;
      }
      size = number_value;
      // input_number has already consumed SIZE's operand, so the skip at the loop's end, meant for
      // NOLABELS, must be passed over.
      continue;
    } else {
      break;
    }
    if (skip_next_token() == FAILED)
      return FAILED;
  }
  // A structure of 6 bytes with SIZE 8 gets 2 bytes of padding, written after the last member by
  // either form.
  const int32_t padding = size > s->size ? size - s->size : 0;
  // The instance's labels are labels like any other.
  if (labels && options.output_kind == OUTPUT_KIND_LIBRARY && !section_open) {
    report_error(error_type::LOGIC_ERROR, "All labels must be inside sections when compiling a library.\n");
    return FAILED;
  }
  if (labels && !instance.empty()) {
    // Written before any data, so that the instance's label stands at its first byte.
    write_label(instance);
    const std::string labelled = name_as_labelled(instance);
    // The defined size includes the padding when a SIZE is in force: 8 for a 6-byte structure with
    // SIZE 8, otherwise 6.
    if (define_member_size(labelled, size >= 0 ? size : s->size, 0, 0) == FAILED)
      return FAILED;
    if (size >= 0 && define_padding_size(labelled, size - s->size, 0) == FAILED)
      return FAILED;
  }
  if (!at_end_of_line() && compare_next_symbol("VALUES")) {
    if (skip_next_token() == FAILED)
      return FAILED;
    return values_form(s, instance, labels, padding);
  }
  return list_form(s, instance, labels, padding);
}
