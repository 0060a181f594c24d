// The macro runtime: the stack of running macro calls with their arguments,
// the binding of named arguments as definitions, NARGS, entering a body and
// returning from it, and the drivers that run a filter macro once per data
// item. A body is never copied: a call moves the cursor to the body in
// source_text and .ENDM moves it back.
#include <cmath>
#include <cstring>

#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

// A call fills the record at macro_stack[macro_depth] while the depth still names the caller, so
// "\1" in a call's own argument list means the caller's argument; start_macro then raises the
// depth, saves the return position and jumps to the body. end_macro_call undoes this in turn: it
// lowers the depth, unbinds the names and restores cursor, file and NARGS. Filter macros have no
// loop of their own: each .ENDM writes the result where the directive has one and starts the next
// item, until the data runs out.
int32_t macro_depth = 0;  // running calls; changed here only (skipping code zeroes it for a while)

namespace {

// One argument as the call read it. The kind decides which of value and text carries the meaning.
struct macro_argument {
  int32_t kind = 0;  // an input_number result: 1, 3, 4, 5 or 6
  double value = 0;  // the number, or the stack id for kind 5
  int32_t source_position = 0;
  int32_t is_immediate = 0;
  std::string text;  // label or string; numbers: the text as written
};

// All a call needs to get back to its caller. It owns the definitions in shadowed until they are
// reinserted, and the incbin data while a filter body runs.
struct invocation {
  macro_record *macro = nullptr;
  int32_t return_index = 0;
  int32_t return_line = 0;
  int32_t return_file_id = 0;
  int32_t call_kind = MACRO_CALL_PLAIN;
  int32_t invocation_number = 0;
  int32_t saved_label_level = 0;          // label_level at the call; CHILDLABELS bodies hang below it
  std::vector<macro_argument> arguments;  // the first argument_count are in use
  int32_t argument_count = 0;
  std::vector<definition *> shadowed;  // taken out of the table while the call runs
  // Indexes rather than names, so the stored name and hash can be used again when the definitions
  // are deleted.
  std::vector<size_t> bound;           // the arguments (macro->binding_names) this call bound
  // Filter calls: the rest of a string item, and the running item index.
  std::string pending_string;
  int32_t pending_position = 0;
  int32_t data_index = 0;
  incbin_filter_data *incbin = nullptr;
};

// Entries [0, macro_depth) are running; the one at macro_depth is being
// prepared by a call. Records are reused, so their buffers keep their room.
std::vector<invocation> macro_stack;

// The innermost running call, or null outside macros. A call still being prepared is not seen
// here.
invocation *current_invocation() { return macro_depth > 0 ? &macro_stack[macro_depth - 1] : nullptr; }

// The argument strings stay allocated beyond argument_count, so they hold old content;
// next_argument resets each slot before it is used.
void clear_invocation(invocation *inv) {
  inv->macro = nullptr;
  inv->call_kind = MACRO_CALL_PLAIN;
  inv->argument_count = 0;
  inv->shadowed.clear();
  inv->bound.clear();
}

// Makes room and clears the next invocation record.
invocation *push_invocation() {
  // Growing may move all records, so a pointer or reference to one must not be kept across this
  // call. At depth 0 an empty stack gets 2 records, at depth 2 it grows to 6.
  if (macro_stack.size() <= static_cast<size_t>(macro_depth))
    macro_stack.resize(static_cast<size_t>(macro_depth) * 2 + 2);
  // The depth is not raised here: a second push before start_macro returns the same record and
  // clears the first one's work.
  invocation *inv = &macro_stack[macro_depth];
  clear_invocation(inv);
  return inv;
}

// Counts the slot at once, so a caller that finds no operand must lower argument_count again.
// Growing the vector (0, 2, 6 slots) moves the earlier arguments and ends pointers to them.
macro_argument *next_argument(invocation *inv) {
  if (inv->arguments.size() <= static_cast<size_t>(inv->argument_count))
    inv->arguments.resize(inv->arguments.size() * 2 + 2);
  macro_argument *argument = &inv->arguments[inv->argument_count++];
  argument->kind = 0;
  argument->value = 0;
  argument->source_position = source_cursor;
  argument->is_immediate = 0;
  argument->text.clear();
  return argument;
}

// The definition names of a macro's arguments and their hashes, made once.
void prepare_binding_names(macro_record *macro) {
  // Equal sizes mean the names were made by an earlier call, or that the macro has no named
  // arguments.
  if (macro->binding_names.size() == macro->argument_names.size())
    return;
  macro->binding_names.clear();
  macro->binding_hashes.clear();
  for (const std::string &argument_name : macro->argument_names) {
    std::string name = argument_name;
    // With the isolation namespace "io", the argument "port" is defined as "io.port".
    if (!macro->isolation_namespace.empty())
      name = macro->isolation_namespace + "." + argument_name;
    macro->binding_hashes.push_back(map_hash(name.c_str()));
    macro->binding_names.push_back(std::move(name));
  }
}

// A definition for a macro argument; absent: the caller knows no definition
// of that name is in the table (hash is then the name's map_hash).
int add_argument_definition(const char *name, uint32_t hash, bool absent, const char *text, int kind, int text_length,
                            double value) {
  // The hash is used on this path only; a caller that passes absent as false may pass any hash.
  if (absent)
    return add_absent_definition(name, hash, text, kind, text_length, value);
  return add_a_new_definition(name, text, kind, text_length, value);
}

// Integers and fractions both become value definitions, while labels and strings carry their text
// with its length. Whatever is left is a stack calculation, whose id travels in value.
int define_argument(const char *name, uint32_t hash, bool absent, const macro_argument &argument) {
  switch (argument.kind) {
    case SUCCEEDED:
    case NUMBER_FLOAT:
      return add_argument_definition(name, hash, absent, nullptr, DEFINITION_KIND_VALUE, 0, argument.value);
    case NUMBER_LABEL:
      return add_argument_definition(name, hash, absent, argument.text.data(), DEFINITION_KIND_LABEL,
                                     static_cast<int>(argument.text.size()), 0);
    case NUMBER_STRING:
      return add_argument_definition(name, hash, absent, argument.text.data(), DEFINITION_KIND_STRING,
                                     static_cast<int>(argument.text.size()), 0);
    default:
      return add_argument_definition(name, hash, absent, nullptr, DEFINITION_KIND_STACK, 0, argument.value);
  }
}

// Binds the argument name number index (from 0) to argument; a definition
// of that name made outside this call is kept aside until .ENDM. The name is
// hashed once for taking out what it names and defining it anew.
int bind_argument(invocation *inv, size_t index, const macro_argument &argument) {
  macro_record *macro = inv->macro;
  prepare_binding_names(macro);
  const std::string &name = macro->binding_names[index];
  const uint32_t hash = macro->binding_hashes[index];
  bool ours = false;
  // A name can come up twice in one call when two arguments share it. The earlier definition is
  // then this call's own and must be deleted, not shadowed, or .ENDM would bring it back as if it
  // were the caller's.
  for (size_t bound : inv->bound)
    if (macro->binding_names[bound] == name) {
      ours = true;
      break;
    }
  if (ours) {
    delete_hashed_definition(name.c_str(), hash);
  } else {
    // From here the record owns the definition. A string taken out also leaves the string count,
    // which unbind_arguments raises again when it goes back.
    definition *existing = take_out_definition(name.c_str(), hash);
    if (existing != nullptr) {
      if (existing->kind == DEFINITION_KIND_STRING)
        string_definition_count--;
      inv->shadowed.push_back(existing);
    }
    inv->bound.push_back(index);
  }
  // Both branches leave no definition of that name in the table, which is what absent promises.
  return define_argument(name.c_str(), hash, true, argument);
}

// Deletes the definitions the call bound and puts the shadowed ones back.
int unbind_arguments(invocation *inv) {
  // The bound names go first: deleting them after the shadowed ones are back would delete the
  // restored definitions, as the names are the same.
  for (size_t bound : inv->bound)
    delete_hashed_definition(inv->macro->binding_names[bound].c_str(), inv->macro->binding_hashes[bound]);
  inv->bound.clear();
  int result = SUCCEEDED;
  for (auto it = inv->shadowed.rbegin(); it != inv->shadowed.rend(); ++it) {
    definition *def = *it;
    // The body may have defined the same name itself; that definition gives way to the shadowed
    // one.
    delete_definition(def->name);
    int code = tracked_insert(def);
    if (code != 0) {
      console_print(0, "DIRECTIVE_ENDM: Hashmap error %d\n", code);
      // The table did not take the definition, so it is freed here. The loop goes on so that the
      // remaining ones still return to their places.
      std::free(def->name);
      std::free(def->text);
      std::free(def);
      result = FAILED;
      continue;
    }
    if (def->kind == DEFINITION_KIND_STRING)
      string_definition_count++;
  }
  inv->shadowed.clear();
  return result;
}

// NARGS under both its spellings, each hashed once: every call defines them
// and the outermost .ENDM deletes them.
struct nargs_name {
  const char *name;
  uint32_t hash;
};
// The function's static is filled on first use, so map_hash runs once for each spelling.
const nargs_name *nargs_names() {
  static const nargs_name names[2] = {{"NARGS", map_hash("NARGS")}, {"nargs", map_hash("nargs")}};
  return names;
}

// Redefines instead of adding, since a nested call finds the caller's NARGS still in place.
int set_nargs(int32_t count) {
  for (int i = 0; i < 2; i++) {
    const nargs_name &n = nargs_names()[i];
    if (redefine_hashed_definition(n.name, n.hash, nullptr, DEFINITION_KIND_VALUE, 0, count) == FAILED)
      return FAILED;
  }
  return SUCCEEDED;
}

void delete_nargs() {
  for (int i = 0; i < 2; i++)
    delete_hashed_definition(nargs_names()[i].name, nargs_names()[i].hash);
}

// Callers invoke this only when the file really changes, on entering a body from another file and
// on returning from it.
int set_filename_definitions(int32_t file_id) {
  const char *name = get_file_name(file_id);
  int32_t length = static_cast<int32_t>(std::strlen(name));
  if (redefine_definition("ZEB_FILENAME", name, DEFINITION_KIND_STRING, length, 0) == FAILED)
    return FAILED;
  return redefine_definition("zeb_filename", name, DEFINITION_KIND_STRING, length, 0);
}

// Must run before a record is pushed. A call is allowed while the depth is below the maximum, so
// start_macro raises it to MAX_MACRO_DEPTH at most.
int check_depth(const macro_record *macro) {
  if (macro_depth < MAX_MACRO_DEPTH)
    return SUCCEEDED;
  report_error(error_type::ERROR,
               "Macro \"%s\" is nested %d calls deep: a macro calls itself (or a ring of macros calls each other) "
               "without end. The calls that led here follow.\n",
               macro->name.c_str(), MAX_MACRO_DEPTH);
  return FAILED;
}

// The number's text as written: from where the argument began to the cursor.
void argument_source_text(macro_argument *argument) {
  // The operand reader may have gone past the separator, so trailing blanks and commas are cut:
  // with the cursor after "12 , " the text is "12". A closing parenthesis counts too, as it is a
  // comma during the read.
  int32_t end = source_cursor;
  while (end > argument->source_position &&
         (source_text[end - 1] == ' ' || source_text[end - 1] == '\t' || source_text[end - 1] == ','))
    end--;
  argument->text.assign(source_text + argument->source_position,
                        static_cast<size_t>(end > argument->source_position ? end - argument->source_position : 0));
}

// Copies the reader's globals into the argument before the next read overwrites them, then binds
// the name if the macro has one for this position. The argument must be the last one handed out,
// because its index comes from argument_count.
int store_operand(invocation *inv, macro_argument *argument, int result) {
  argument->kind = result;
  argument->is_immediate = operand_is_immediate;
  switch (result) {
    case SUCCEEDED:
      argument->value = number_value;
      argument_source_text(argument);
      break;
    case NUMBER_FLOAT:
      argument->value = number_double;
      argument_source_text(argument);
      break;
    case NUMBER_LABEL:
      argument->text.assign(label_text);
      break;
    case NUMBER_STRING:
      // The length comes from string_size and not from a terminator, so a zero byte inside the
      // string is kept.
      argument->text.assign(label_text, static_cast<size_t>(string_size));
      break;
    case NUMBER_STACK:
      argument->value = last_stack_id;
      argument_source_text(argument);
      break;
    default:
      report_error(error_type::NONE, "Out of memory error while collecting macro arguments.\n");
      return FAILED;
  }
  size_t index = static_cast<size_t>(inv->argument_count - 1);
  // Arguments beyond the named ones are only stored; they are reached by number.
  if (index < inv->macro->argument_names.size())
    return bind_argument(inv, index, *argument);
  return SUCCEEDED;
}

// The ")" that closes a parenthesised argument list opened just before
// from, on the same line; -1 when there is none.
int32_t closing_parenthesis(int32_t from) {
  // The opening parenthesis is already behind the cursor, so the count starts at 1. In "(b+1)*2)
  // x" it goes to 2, back to 1, and reaches 0 at the second ")", whose index is returned.
  int depth = 1;
  for (int32_t i = from; i < source_size && source_text[i] != '\n'; i++) {
    char c = source_text[i];
    if (c == '"') {
      // Parentheses in a string do not count. A backslash skips the character after it, so an
      // escaped quote does not end the string, but it never skips a line break; a string still
      // open at the end of the line gives -1.
      for (i++; i < source_size && source_text[i] != '"' && source_text[i] != '\n'; i++)
        if (source_text[i] == '\\' && i + 1 < source_size && source_text[i + 1] != '\n')
          i++;
      if (i >= source_size || source_text[i] == '\n')
        return -1;
    } else if (c == '\'' && i + 2 < source_size && source_text[i + 2] == '\'') {
      // Steps over a character literal such as ')' so that its parenthesis is not counted.
      i += 2;
    } else if (c == '(') {
      depth++;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return -1;
}

// Declared ahead because collect_arguments uses it. close is the index of the closing parenthesis,
// or -1 for a list that runs to the end of the line.
int read_arguments(invocation *inv, int32_t close);

// Reads the call's arguments up to the end of the line (left on the line
// break) or, in parentheses, up to and including the closing ")". The
// operand reader stops at a comma, so the ")" is a comma while it reads.
int collect_arguments(invocation *inv, bool parenthesised) {
  if (!parenthesised)
    return read_arguments(inv, -1);
  const int32_t close = closing_parenthesis(source_cursor);
  // Without a matching ")" on this line the list is read like one without parentheses.
  if (close < 0)
    return read_arguments(inv, -1);
  source_text[close] = ',';
  int result = read_arguments(inv, close);
  // Put back on failure as well: the text may be a macro body or a repetition that is read again.
  source_text[close] = ')';
  // The reader can stop before the parenthesis; the cursor still has to go on after it.
  if (result == SUCCEEDED && source_cursor <= close)
    source_cursor = close + 1;
  return result;
}

int read_arguments(invocation *inv, int32_t close) {
  for (;;) {
    for (;;) {
      char c = source_cursor < source_size ? source_text[source_cursor] : '\0';
      // Tested before the separators, because the ")" is a comma at this moment and would be
      // skipped as one. With close at -1 this never matches.
      if (source_cursor == close) {
        source_cursor++;
        return SUCCEEDED;
      }
      // Runs of separators are skipped together, so "1,,2" gives two arguments and no empty one
      // between them.
      if (c == ' ' || c == '\t' || c == ',') {
        source_cursor++;
      } else if (c == '\\' && source_cursor + 1 < source_size && source_text[source_cursor + 1] == '\n') {
        // A backslash at the end of the line continues the list on the next line; the break it
        // hides must be counted here or later line numbers would be one too low.
        source_cursor += 2;
        count_line_break();
      } else {
        break;
      }
    }
    char c = source_cursor < source_size ? source_text[source_cursor] : '\0';
    if (c == '\n' || c == '\0' || (close >= 0 && source_cursor > close))
      return SUCCEEDED;
    macro_argument *argument = next_argument(inv);
    int result;
    {
      // The switches live in this inner block, so they cover the one read and are gone before the
      // argument is stored and bound.
      mode_switch immediate(&input_allow_immediate, 1);
      mode_switch ampersand(&input_allow_ampersand, 1);
      mode_switch fractions(&float_results_wanted, 1);
      result = input_number();
    }
    if (result == FAILED)
      return FAILED;
    if (result == NUMBER_END_OF_LINE) {
      // The slot was handed out before the read and nothing came to fill it.
      inv->argument_count--;
      // Steps back onto the line break, so that it is met and counted after .ENDM returns here and
      // not lost with the argument list.
      if (source_cursor > 0 && source_text[source_cursor - 1] == '\n')
        source_cursor--;
      return SUCCEEDED;
    }
    if (store_operand(inv, argument, result) == FAILED)
      return FAILED;
  }
}

// Enters the body of the prepared invocation.
int start_macro(invocation *inv, int call_kind, int32_t nargs) {
  // Comes before any change to the depth or the cursor, so that a failed push leaves the caller as
  // the running macro.
  if (call_stack_push() == FAILED)
    return FAILED;
  macro_record *macro = inv->macro;
  // From this line on, get_macro_argument and NARGS lookups by number refer to the new call and no
  // longer to its caller.
  macro_depth++;
  macro->invocation_count++;
  // The number is copied because the macro's own count moves on when the body calls the same macro
  // again.
  inv->invocation_number = macro->invocation_count;
  stream_command_int_text(stream_op::MACRO_START, macro->id, macro->name.c_str());
  inv->call_kind = call_kind;
  inv->saved_label_level = label_level;
  // For a plain call this is the place after its arguments; for the data filters it is the next
  // unread item, where reading goes on after .ENDM.
  inv->return_index = source_cursor;
  int32_t file_id = 0;
  int32_t line = 0;
  if (!active_files.empty()) {
    file_id = active_files.back().file_id;
    line = active_files.back().line;
  }
  inv->return_line = line;
  inv->return_file_id = file_id;
  if (options.extra_builtins && macro->file_id != file_id && set_filename_definitions(macro->file_id) == FAILED)
    return FAILED;
  stream_command(stream_op::LINE, macro->body_line);
  if (!active_files.empty()) {
    // The top entry is relabelled and no new one is pushed, so messages name the body's file and
    // line. The saved pair restores it in end_macro_call.
    active_files.back().file_id = macro->file_id;
    active_files.back().line = macro->body_line;
  }
  source_cursor = macro->body_start;
  return set_nargs(nargs);
}

// A failed call puts the definitions back as they were.
int abandon_call(invocation *inv) {
  unbind_arguments(inv);
  return FAILED;
}

// Pushes a prepared invocation for a filter item or chunk with the given
// arguments.
invocation *prepare_filter_call(macro_record *macro) {
  invocation *inv = push_invocation();
  inv->macro = macro;
  return inv;
}

// Builds an integer argument without reading source text. The text is the decimal form, and 32
// bytes hold the longest, "-2147483648", with room to spare.
int add_number_argument(invocation *inv, double value) {
  macro_argument *argument = next_argument(inv);
  argument->kind = SUCCEEDED;
  argument->value = value;
  char digits[32];
  int length = std::snprintf(digits, sizeof(digits), "%d", static_cast<int32_t>(value));
  argument->text.assign(digits, static_cast<size_t>(length));
  size_t index = static_cast<size_t>(inv->argument_count - 1);
  if (index < inv->macro->argument_names.size())
    return bind_argument(inv, index, *argument);
  return SUCCEEDED;
}

// Up to three bytes, both the signed and the unsigned reading pass: for one byte -128 to 255, so
// -1 and 255 fit and 256 does not. Four bytes accept signed values only.
bool value_in_range(double value, int width) {
  switch (width) {
    case 1:
      return value >= -128 && value <= 255;
    case 2:
      return value >= -32768 && value <= 65535;
    case 3:
      return value >= -8388608 && value <= 16777215;
    default:
      return value >= -2147483648.0 && value <= 2147483647.0;
  }
}

}  // namespace

const char *active_macro_name() {
  const invocation *inv = current_invocation();
  return inv != nullptr ? inv->macro->name.c_str() : nullptr;
}

// Null outside macros, so the caller has to test the result.
const macro_record *running_macro() {
  const invocation *inv = current_invocation();
  return inv != nullptr ? inv->macro : nullptr;
}

// Looks through the whole stack, not just its top, so a macro that is waiting for a nested call to
// end also counts as running.
int macro_is_running(const macro_record *macro) {
  for (int32_t i = 0; i < macro_depth; i++)
    if (macro_stack[i].macro == macro)
      return 1;
  return 0;
}

// Depth 0 is the innermost call and 1 its caller: with three calls running, depth 1 reads entry 1.
// A number outside the arguments still succeeds and fills in only the fields about the call. The
// text pointers lead into the record and hold only until it changes.
int get_macro_argument_at(int32_t depth, int32_t number, macro_argument_view *view) {
  if (depth < 0 || depth >= macro_depth)
    return FAILED;
  const invocation &inv = macro_stack[macro_depth - 1 - depth];
  *view = macro_argument_view{};
  view->macro_name = inv.macro->name.c_str();
  view->argument_count = inv.argument_count;
  view->invocation_number = inv.invocation_number;
  view->isolation_namespace = inv.macro->isolation_namespace.c_str();
  view->child_labels = inv.macro->child_labels;
  view->saved_label_level = inv.saved_label_level;
  if (number >= 1 && number <= inv.argument_count) {
    const macro_argument &argument = inv.arguments[number - 1];
    view->kind = argument.kind;
    view->value = argument.value;
    view->text = argument.text.c_str();
    view->text_length = static_cast<int32_t>(argument.text.size());
    view->is_immediate = argument.is_immediate;
    view->source_position = argument.source_position;
  }
  return SUCCEEDED;
}

int get_macro_argument(int32_t number, macro_argument_view *view) { return get_macro_argument_at(0, number, view); }

// The -1 tells "no macro running" apart from a call without arguments, which gives 0;
// run_macro_replacements relies on that.
int32_t macro_argument_count() { return macro_depth > 0 ? macro_stack[macro_depth - 1].argument_count : -1; }

int macro_argument_kind(int32_t number) {
  if (macro_depth <= 0)
    return 0;
  const invocation &inv = macro_stack[macro_depth - 1];
  return number >= 1 && number <= inv.argument_count ? inv.arguments[number - 1].kind : 0;
}

// Finding nothing is no failure: the result is SUCCEEDED with *macro null. FAILED means the
// combined name was too long.
int find_macro(const char *name, int with_namespace, macro_record **macro) {
  *macro = nullptr;
  if (with_namespace) {
    const std::string *name_space = nullptr;
    const invocation *inv = current_invocation();
    // Inside a macro the namespace of the file that defined it applies, so its calls find their
    // own file's macros wherever it is called from. If that macro has none, the active file's is
    // not tried.
    if (inv != nullptr) {
      if (!inv->macro->file_namespace.empty())
        name_space = &inv->macro->file_namespace;
    } else if (!active_files.empty() && !active_files.back().name_space.empty()) {
      name_space = &active_files.back().name_space;
    }
    if (name_space != nullptr) {
      size_t length = name_space->size() + 1 + std::strlen(name);
      if (length > static_cast<size_t>(MAX_NAME_LENGTH)) {
        report_error(error_type::ERROR,
                     "The current file namespace \"%s\" cannot be added to %s's \"%s\" name - increase "
                     "MAX_NAME_LENGTH in shared.h and recompile ZEB.\n",
                     name_space->c_str(), ".MACRO", name);
        return FAILED;
      }
      // Static so that its buffer is reused from one lookup to the next. With the namespace "snd",
      // "play" is tried as "snd.play" first and then, below, as "play".
      static std::string full;
      full = *name_space;
      full.push_back('.');
      full.append(name);
      *macro = find_macro_by_name(full.c_str());
      if (*macro != nullptr)
        return SUCCEEDED;
    }
  }
  *macro = find_macro_by_name(name);
  return SUCCEEDED;
}

int call_macro(macro_record *macro) {
  if (check_depth(macro) == FAILED)
    return FAILED;
  invocation *inv = push_invocation();
  inv->macro = macro;
  bool parenthesised = false;
  // Only a "(" right at the cursor opens a parenthesised list; one that comes later belongs to an
  // operand.
  if (source_cursor < source_size && source_text[source_cursor] == '(') {
    source_cursor++;
    parenthesised = true;
  }
  // Some names may already be bound when a later argument fails, so the shadowed definitions have
  // to go back.
  if (collect_arguments(inv, parenthesised) == FAILED)
    return abandon_call(inv);
  if (start_macro(inv, MACRO_CALL_PLAIN, inv->argument_count) == FAILED)
    return FAILED;
  return SUCCEEDED;
}

int end_macro_call() {
  if (macro_depth <= 0) {
    report_error(error_type::DIRECTIVE_ERROR, "No .MACRO open.\n");
    return FAILED;
  }
  // This check and the pop below stand before the depth changes: if either fails, the call is
  // still on the macro stack.
  if (check_repetitions_closed_in_call(macro_depth) == FAILED)
    return FAILED;
  if (call_stack_item_pop() == FAILED)
    return FAILED;
  invocation *inv = &macro_stack[macro_depth - 1];
  // Lowering the depth leaves the record's contents in place. inv stays usable until the next
  // push, and a filter restart below picks up this very record.
  macro_depth--;
  macro_record *macro = inv->macro;
  stream_command_int_text(stream_op::MACRO_END, macro->id, macro->name.c_str());
  if (unbind_arguments(inv) == FAILED)
    return FAILED;
  if (macro->child_labels)
    label_level = inv->saved_label_level;

  source_cursor = inv->return_index;
  // The call line was used up before the body ran, so the reader has to be told that it is at the
  // start of a line.
  if (source_cursor > 0 && source_text[source_cursor - 1] == '\n')
    at_line_start = 1;
  if (options.extra_builtins && inv->return_file_id != macro->file_id &&
      set_filename_definitions(inv->return_file_id) == FAILED)
    return FAILED;
  if (!active_files.empty()) {
    active_files.back().file_id = inv->return_file_id;
    active_files.back().line = inv->return_line;
  }
  if (macro_depth > 0) {
    // The caller's own count, which .SHIFT may have lowered since it was called.
    if (set_nargs(macro_stack[macro_depth - 1].argument_count) == FAILED)
      return FAILED;
  } else {
    delete_nargs();
  }

  // The body's result is written first and the next item is started after it. This needs the
  // cursor already back in the data list, which is why it comes last.
  switch (inv->call_kind) {
    case MACRO_CALL_DBM:
      if (write_filter_output("DBM", 1) == FAILED)
        return FAILED;
      return run_filter_macro(macro, inv->call_kind, "DBM", 0);
    case MACRO_CALL_DWM:
      if (write_filter_output("DWM", 2) == FAILED)
        return FAILED;
      return run_filter_macro(macro, inv->call_kind, "DWM", 0);
    case MACRO_CALL_DLM:
      if (write_filter_output("DLM", 3) == FAILED)
        return FAILED;
      return run_filter_macro(macro, inv->call_kind, "DLM", 0);
    case MACRO_CALL_DDM:
      if (write_filter_output("DDM", 4) == FAILED)
        return FAILED;
      return run_filter_macro(macro, inv->call_kind, "DDM", 0);
    case MACRO_CALL_FILTER:
      return run_filter_macro(macro, inv->call_kind, "FILTER", 0);
    case MACRO_CALL_INCBIN: {
      incbin_filter_data *data = inv->incbin;
      // Ownership moves to the local pointer: run_incbin_filter may delete the data, and a pointer
      // left in the record would be deleted again by free_macro_runtime.
      inv->incbin = nullptr;
      if (data == nullptr)
        return SUCCEEDED;
      if (write_filter_output("INCBIN", data->filter_size) == FAILED) {
        delete data;
        return FAILED;
      }
      return run_incbin_filter(macro, data, 0);
    }
    default:
      return SUCCEEDED;
  }
}

// Drops the first argument and moves the names along. With a, b and c bound to 1, 2 and 3, the
// call is left with a = 2, b = 3, no c, and NARGS = 2.
int shift_macro_arguments() {
  invocation *inv = current_invocation();
  if (inv == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, ".SHIFT can only be used inside a MACRO.\n");
    return FAILED;
  }
  for (size_t bound : inv->bound)
    delete_hashed_definition(inv->macro->binding_names[bound].c_str(), inv->macro->binding_hashes[bound]);
  if (inv->argument_count > 0) {
    macro_argument first = std::move(inv->arguments[0]);
    for (int32_t i = 1; i < inv->argument_count; i++)
      inv->arguments[i - 1] = std::move(inv->arguments[i]);
    // The dropped argument is parked behind the ones in use, so its string buffer can serve again.
    inv->arguments[inv->argument_count - 1] = std::move(first);
    inv->argument_count--;
  }
  // The names stay this call's: shadowed definitions come back at .ENDM.
  macro_record *macro = inv->macro;
  prepare_binding_names(macro);
  for (size_t i = 0; i < macro->argument_names.size() && i < static_cast<size_t>(inv->argument_count); i++) {
    // The hash is 0 because absent is false, so it is not looked at.
    if (define_argument(macro->binding_names[i].c_str(), 0, false, inv->arguments[i]) == FAILED)
      return FAILED;
  }
  return set_nargs(inv->argument_count);
}

// Runs the macro for one item, with the item as the first argument and its running index as the
// second. The data .DBM "AB", 5 gives three calls: 65 and 0, 66 and 1, 5 and 2. The call after the
// last item finds the end of the line and succeeds without entering the body.
int run_filter_macro(macro_record *macro, int call_kind, const char *directive_name, int first) {
  if (check_depth(macro) == FAILED)
    return FAILED;
  // The record keeps the string item and the index of the previous item:
  // .ENDM has just left it at this level, and clearing leaves them.
  invocation *inv = prepare_filter_call(macro);
  if (first) {
    inv->pending_string.clear();
    inv->pending_position = 0;
    inv->data_index = 0;
  } else {
    inv->data_index++;
  }

  macro_argument *item = nullptr;
  // Characters left over from a string item come before anything new is read from the source.
  if (inv->pending_position < static_cast<int32_t>(inv->pending_string.size())) {
    unsigned char c = static_cast<unsigned char>(inv->pending_string[inv->pending_position++]);
    if (add_number_argument(inv, c) == FAILED)
      return abandon_call(inv);
  } else {
    for (;;) {
      item = next_argument(inv);
      int result = input_number();
      if (result == FAILED)
        return abandon_call(inv);
      if (result == NUMBER_END_OF_LINE) {
        // Nothing is bound yet at this point, so leaving needs no abandon_call.
        inv->argument_count = 0;
        if (first) {
          report_error(error_type::INPUT_ERROR, ".%s needs data.\n", directive_name);
          return FAILED;
        }
        // The reader has taken the line break here, and unlike read_arguments this path does not
        // step back, so the break is counted now.
        if (source_cursor > 0 && source_text[source_cursor - 1] == '\n')
          count_line_break();
        return SUCCEEDED;
      }
      if (result == NUMBER_STRING) {
        if (string_size == 0) {  // "": no item in it
          inv->argument_count--;
          continue;
        }
        // The first character is used by this call and the rest waits: "AB" leaves "B" for the
        // next .ENDM.
        inv->pending_string.assign(label_text + 1, static_cast<size_t>(string_size - 1));
        inv->pending_position = 0;
        // Gives the slot back so that the character's number becomes argument 1 and not argument
        // 2.
        inv->argument_count--;
        if (add_number_argument(inv, static_cast<unsigned char>(label_text[0])) == FAILED)
          return abandon_call(inv);
        break;
      }
      // Makes store_operand take the integer in number_value, so the macro gets a whole number.
      if (result == NUMBER_FLOAT)
        result = SUCCEEDED;
      if (store_operand(inv, item, result) == FAILED)
        return abandon_call(inv);
      break;
    }
  }
  if (add_number_argument(inv, inv->data_index) == FAILED)
    return abandon_call(inv);
  return start_macro(inv, call_kind, 2);
}

// Takes over data: it is deleted when nothing remains or a step before start_macro fails, and
// otherwise it waits in the record for the next .ENDM. The macro gets the value, its index and the
// item size.
int run_incbin_filter(macro_record *macro, incbin_filter_data *data, int first) {
  (void)first;
  if (data->remaining <= 0) {
    delete data;
    return SUCCEEDED;
  }
  if (check_depth(macro) == FAILED) {
    delete data;
    return FAILED;
  }
  invocation *inv = prepare_filter_call(macro);
  inv->incbin = data;
  const uint8_t *bytes = data->bytes + data->position;
  uint32_t value = 0;
  const int size = data->filter_size;
  if (size == 1) {
    if (data->swap)
      value = (data->index & 1) == 0 ? bytes[1] : bytes[-1];
    else
      value = bytes[0];
  } else {
    for (int i = 0; i < size; i++) {
      // Without swap the last byte is the highest: the bytes 0x34, 0x12 give 0x1234. With swap the
      // first byte is the highest, giving 0x3412.
      uint32_t byte = data->swap ? bytes[i] : bytes[size - 1 - i];
      value = (value << 8) | byte;
    }
  }
  const int32_t index = data->index;
  // Moved on before the body runs, so the next .ENDM finds data already pointing at the following
  // item.
  data->position += size;
  data->remaining -= size;
  data->index++;
  if (add_number_argument(inv, static_cast<int32_t>(value)) == FAILED || add_number_argument(inv, index) == FAILED ||
      add_number_argument(inv, size) == FAILED) {
    // The record must let go of the data before it is deleted, or free_macro_runtime would delete
    // it a second time.
    inv->incbin = nullptr;
    delete data;
    return abandon_call(inv);
  }
  return start_macro(inv, MACRO_CALL_INCBIN, 3);
}

// Reads what the body left in _out, or in _OUT if there is no _out, and writes it as one value of
// width bytes. It runs after the call's arguments are unbound.
int write_filter_output(const char *directive_name, int width) {
  const definition *out = find_definition("_out");
  if (out == nullptr)
    out = find_definition("_OUT");
  if (out == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "No \"_OUT/_out\" defined, .%s takes its output from there.\n",
                 directive_name);
    return FAILED;
  }
  // These tables and the messages are indexed by width - 1 and have to stay in the same order.
  static const stream_op value_ops[] = {stream_op::BYTE, stream_op::WORD, stream_op::VALUE_24, stream_op::VALUE_32};
  static const stream_op stack_ops[] = {stream_op::CALC_8, stream_op::CALC_16, stream_op::CALC_24, stream_op::CALC_32};
  static const stream_op label_ops[] = {stream_op::REF_8, stream_op::REF_16, stream_op::REF_24, stream_op::REF_32};
  static const char *const range_messages[] = {
      ".%s expects 8-bit data, %d is out of range!\n", ".%s expects 16-bit data, %d is out of range!\n",
      ".%s expects 24-bit data, %d is out of range!\n", ".%s expects 32-bit data, %d is out of range!\n"};
  if (width < 1 || width > 4)
    width = 1;
  switch (out->kind) {
    case DEFINITION_KIND_VALUE: {
      double value = out->value;
      // Checked without the fraction, because that is what gets written: 255.9 passes for one byte
      // and is written as 255, while 256 is refused.
      if (!value_in_range(std::trunc(value), width)) {
        report_error(error_type::DIRECTIVE_ERROR, range_messages[width - 1], directive_name, double_to_int32(value));
        return FAILED;
      }
      stream_command(value_ops[width - 1], static_cast<int32_t>(value));
      return SUCCEEDED;
    }
    case DEFINITION_KIND_STACK:
      stream_command(stack_ops[width - 1], static_cast<int32_t>(out->value));
      return SUCCEEDED;
    case DEFINITION_KIND_LABEL:
      stream_command_text(label_ops[width - 1], out->text);
      return SUCCEEDED;
    default:
      report_error(error_type::DIRECTIVE_ERROR, ".%s cannot handle strings in \"_OUT/_out\".\n", directive_name);
      return FAILED;
  }
}

// To be called when text is inserted or removed at position, since running calls hold indexes into
// source_text. With position 100 and delta 5, a return index of 100 becomes 105 and one of 99
// stays.
void shift_running_positions(int32_t position, int32_t delta) {
  for (int32_t i = 0; i < macro_depth; i++) {
    invocation &inv = macro_stack[i];
    if (inv.return_index >= position)
      inv.return_index += delta;
    for (int32_t a = 0; a < inv.argument_count; a++)
      if (inv.arguments[a].source_position >= position)
        inv.arguments[a].source_position += delta;
  }
  shift_macro_and_repetition_positions(position, delta);
}

void free_macro_runtime() {
  // Goes through all records, not only the running ones, since a finished or failed call can still
  // hold memory at a higher index.
  for (invocation &inv : macro_stack) {
    for (definition *def : inv.shadowed) {
      std::free(def->name);
      std::free(def->text);
      std::free(def);
    }
    inv.shadowed.clear();
    delete inv.incbin;
    inv.incbin = nullptr;
  }
  macro_stack.clear();
  macro_stack.shrink_to_fit();
  macro_depth = 0;
  call_stack.clear();
}
