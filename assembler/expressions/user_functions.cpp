// User functions: the .FUNCTION records, the definition of one (parameters
// and body) and the expansion of a call, which substitutes the arguments
// into a private copy of the body and computes it now or stores the copy as
// a single-use calculation stack.
#include <cstring>
#include <string>
#include <vector>

#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

user_function *user_functions_first = nullptr;  // definition order; .FUNCTION appends
user_function *user_functions_last = nullptr;

namespace {

// The casts turn a negative index into a very large number, so one comparison covers both ends of
// the text. Outside it the result is NUL, which the scanning loops below take as the end of the
// source.
char at(int32_t index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(source_size) ? source_text[index] : '\0';
}
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Blanks, commas and line breaks in front of a parameter or an argument.
void skip_blanks_and_counted_breaks() {
  for (;;) {
    char c = at(source_cursor);
    // Commas count as blanks, so separators are optional and may repeat: "a,,b" and "a b" give the
    // same two names.
    if (is_blank(c) || c == ',') {
      source_cursor++;
    } else if (c == '\n') {
      source_cursor++;
      count_line_break();
    } else {
      return;
    }
  }
}

// Expects the cursor just past the "(" and on success leaves it just past the ")". The order of
// the names matters: a call matches its n-th argument to the n-th name.
int read_parameters(user_function *f) {
  for (;;) {
    skip_blanks_and_counted_breaks();
    char c = at(source_cursor);
    if (c == ')') {
      source_cursor++;
      return SUCCEEDED;
    }
    if (c == 0 || c == '(') {
      report_error(error_type::DIRECTIVE_ERROR, "Closing parenthesis is missing from function \"%s\".\n",
                   f->name.c_str());
      return FAILED;
    }
    // Tested after the ")" check, so a list of exactly MAX_FUNCTION_ARGUMENTS names still closes
    // normally and the error comes at the start of one more.
    if (static_cast<int>(f->parameters.size()) == MAX_FUNCTION_ARGUMENTS) {
      report_error(error_type::DIRECTIVE_ERROR, ".FUNCTION \"%s\" has too many arguments, maximum is %d.\n",
                   f->name.c_str(), MAX_FUNCTION_ARGUMENTS);
      return FAILED;
    }
    int32_t before = source_cursor;
    if (read_label_word() == FAILED)
      return FAILED;
    // A character that cannot start a word leaves the cursor where it was. Without this test the
    // loop would add empty names at the same spot until the limit stopped it.
    if (source_cursor == before || label_text[0] == 0) {
      report_error(error_type::DIRECTIVE_ERROR, "Closing parenthesis is missing from function \"%s\".\n",
                   f->name.c_str());
      return FAILED;
    }
    f->parameters.emplace_back(label_text);
  }
}

// Reads the body as one expression and files the outcome by kind. The value field has two
// meanings: the number itself for a numeric body, the stack id for a calculation.
int read_body(user_function *f) {
  int result;
  {
    // The inner block limits the three switches to input_number, so they have ended before the
    // result is handled.
    mode_switch body(&in_function_body, 1);
    mode_switch now(&can_calculate_now, 0);
    mode_switch fractions(&float_results_wanted, 1);
    result = input_number();
  }

  switch (result) {
    case FAILED:
      return FAILED;
    case SUCCEEDED:
      f->body_kind = FUNCTION_BODY_WHOLE;
      f->value = number_value;
      return SUCCEEDED;
    case NUMBER_FLOAT:
      f->body_kind = FUNCTION_BODY_FLOAT;
      f->value = number_double;
      return SUCCEEDED;
    case NUMBER_LABEL:
      // A body that is one bare label is wrapped in a stack and then handled as a calculation, so
      // a call has just stacks and plain numbers to deal with.
      if (stack_create_label_stack(label_text) == FAILED)
        return FAILED;
      [[fallthrough]];
    case NUMBER_STACK: {
      stack *body = stack_get(last_stack_id, 1);
      if (body == nullptr)
        return FAILED;
      // Marks the stack as part of a definition, which keeps it out of the written files (see
      // stack_is_written); the copies made for calls stand in for it.
      body->in_function_body = 1;
      f->body = body;
      f->value = body->id;
      f->body_kind = FUNCTION_BODY_STACK;
      return SUCCEEDED;
    }
    default:
      report_error(error_type::DIRECTIVE_ERROR,
                   "The function doesn't have a working body. It should either be a value or a calculation.\n");
      return FAILED;
  }
}

// --- Call expansion ---------------------------------------------------------------

void copy_items(stack_item *to, const stack_item *from, int32_t count) {
  for (int32_t i = 0; i < count; i++)
    copy_stack_item(&to[i], from[i]);
}

// A registered single-use copy of the stack with that id (and of every stack
// it refers to); its id goes to *copy_id.
int copy_nested_stack(int32_t id, int32_t *copy_id, int depth);

// Rewrites the items in place, so afterwards each stack item names a private copy and not the
// stack of the definition. If two items name the same stack, each gets its own copy.
int copy_references(stack_item *items, int32_t count, int depth) {
  for (int32_t i = 0; i < count; i++) {
    if (items[i].type != ITEM_KIND_STACK)
      continue;
    int32_t copy_id = 0;
    if (copy_nested_stack(static_cast<int32_t>(items[i].value), &copy_id, depth + 1) == FAILED)
      return FAILED;
    items[i].value = copy_id;
  }
  return SUCCEEDED;
}

int copy_nested_stack(int32_t id, int32_t *copy_id, int depth) {
  // Stacks refer only to older ones, so this ends; the guard keeps a broken
  // registry from recursing without end.
  if (depth > s_stack_calculations_count) {
    report_error(error_type::STACK_CALCULATE, "Stack calculation %d refers to itself! Please submit a bug report!\n",
                 id);
    return FAILED;
  }
  const stack *from = stack_get(id, 1);
  if (from == nullptr)
    return FAILED;
  stack *s = stack_new(from->item_count);
  if (s == nullptr)
    return FAILED;
  copy_items(s->stack_items, from->stack_items, from->item_count);
  s->file_id = from->file_id;
  s->line_number = from->line_number;
  s->position = 0;
  // A copy made while another body is being read belongs to that body and takes its mark. Made for
  // an ordinary call it is unmarked, even though its source is marked.
  s->in_function_body = in_function_body != 0 ? 1 : 0;
  s->single_use = 1;
  if (stack_register(s) == FAILED) {
    // Until registration succeeds the stack belongs to this function, so a refusal has to delete
    // it here.
    stack_delete(s);
    return FAILED;
  }
  *copy_id = s->id;
  return copy_references(s->stack_items, s->item_count, depth);
}

// Applies fn to the items and, through every stack item, to the stacks they
// refer to. The registry only ever refers backwards, so this ends.
template <typename Fn>
void for_each_reachable(stack_item *items, int32_t count, Fn fn, int depth = 0) {
  if (depth > s_stack_calculations_count)
    return;
  for (int32_t i = 0; i < count; i++) {
    // fn runs before the type is tested, so an item that fn has just turned into a stack item is
    // followed into that stack in the same walk. The was_replaced marks set in read_arguments
    // depend on this order being known.
    fn(items[i]);
    if (items[i].type == ITEM_KIND_STACK) {
      stack *s = stack_get(static_cast<int32_t>(items[i].value), 0);
      if (s != nullptr)
        for_each_reachable(s->stack_items, s->item_count, fn, depth + 1);
    }
  }
}

bool names_a_parameter(const user_function &f, const char *name) {
  for (const std::string &p : f.parameters)
    if (p == name)
      return true;
  return false;
}

// The argument of one parameter, put in place of every label of that name.
void substitute(stack_item *items, int32_t count, const char *parameter, int result, const std::string &label) {
  // The result code selects which shared variable holds the argument (number_value, number_double
  // or last_stack_id), so this must run before the next input_number overwrites them.
  for_each_reachable(items, count, [&](stack_item &item) {
    if (item.type != ITEM_KIND_LABEL || item.was_replaced || std::strcmp(item.string, parameter) != 0)
      return;
    switch (result) {
      case SUCCEEDED:
        item.type = ITEM_KIND_VALUE;
        item.value = number_value;
        item.string = "";
        break;
      case NUMBER_FLOAT:
        item.type = ITEM_KIND_VALUE;
        item.value = number_double;
        item.string = "";
        break;
      case NUMBER_LABEL:
        // A label argument that names a later parameter stays the label.
        set_item_string(&item, label.c_str(), label.size());
        item.was_replaced = 1;
        break;
      default:
        item.type = ITEM_KIND_STACK;
        item.value = last_stack_id;
        item.string = "";
        break;
    }
  });
}

// The arguments of a call, one per parameter, then the ")".
int read_arguments(const user_function &f, std::vector<stack_item> *copy) {
  // Reads exactly one argument per parameter. With one parameter, "1, 2)" stops at the comma and
  // is reported as malformed, because after the last argument just blanks are skipped, not commas
  // or line breaks.
  for (size_t n = 0; n < f.parameters.size(); n++) {
    skip_blanks_and_counted_breaks();
    int result;
    {
      mode_switch fractions(&float_results_wanted, 1);
      result = input_number();
    }
    if (result == FAILED)
      return FAILED;
    if (result != SUCCEEDED && result != NUMBER_FLOAT && result != NUMBER_LABEL && result != NUMBER_STACK) {
      report_error(error_type::INPUT_NUMBER, "Argument %d is not a value, label or a pending calculation.\n",
                   static_cast<int>(n + 1));
      return FAILED;
    }
    // A numeric body has no labels to replace, but its arguments are still read so that they are
    // checked and the cursor reaches the ")".
    if (copy == nullptr)
      continue;
    // A parameter name written in an argument is not replaced by a later
    // parameter.
    if (result == NUMBER_STACK) {
      stack *argument = stack_get(last_stack_id, 1);
      if (argument == nullptr)
        return FAILED;
      // For f(a) called as f(a+1), the label "a" in the body becomes the argument's stack and the
      // walk then enters that stack. Unmarked, the "a" inside would be replaced by the very stack
      // that holds it. The mark also shields a name that matches a later parameter.
      for_each_reachable(argument->stack_items, argument->item_count, [&](stack_item &item) {
        if (item.type == ITEM_KIND_LABEL && names_a_parameter(f, item.string))
          item.was_replaced = 1;
      });
    }
    std::string label = result == NUMBER_LABEL ? std::string(label_text) : std::string();
    substitute(copy->data(), static_cast<int32_t>(copy->size()), f.parameters[n].c_str(), result, label);
  }
  while (is_blank(at(source_cursor)))
    source_cursor++;
  if (at(source_cursor) != ')') {
    report_error(error_type::INPUT_NUMBER, "Malformed \"%s()\" detected!\n", f.name.c_str());
    return FAILED;
  }
  source_cursor++;
  return SUCCEEDED;
}

// Returns the body kind itself as the result code of the call, so the codes of the whole and float
// kinds must agree with SUCCEEDED and NUMBER_FLOAT.
int call_number_function(const user_function &f) {
  if (read_arguments(f, nullptr) == FAILED)
    return FAILED;
  // Set after the arguments, since reading them overwrites these shared variables.
  number_double = f.value;
  number_value = double_to_int32(f.value);
  return f.body_kind;
}

// Replaces each state query by its answer at the time of the call. The walk cannot be stopped from
// inside, so after a failure the remaining items are visited but left alone.
int answer_state_queries(std::vector<stack_item> *copy) {
  int result = SUCCEEDED;
  for_each_reachable(copy->data(), static_cast<int32_t>(copy->size()), [&](stack_item &item) {
    if (item.type != ITEM_KIND_STATE_QUERY || result == FAILED)
      return;
    double value = 0;
    if (answer_state_query(static_cast<int>(item.value), &value) == FAILED) {
      result = FAILED;
      return;
    }
    item.type = ITEM_KIND_VALUE;
    item.value = value;
  });
  return result;
}

// Works on a copy throughout, so the definition can be called again with other arguments. The
// vector keeps its size after this point, which keeps the pointers taken from it valid.
int call_calculation_function(const user_function &f) {
  const stack *body = f.body;
  std::vector<stack_item> copy(static_cast<size_t>(body->item_count));
  copy_items(copy.data(), body->stack_items, body->item_count);
  const int32_t count = body->item_count;
  if (copy_references(copy.data(), count, 0) == FAILED)
    return FAILED;
  // Marks left from reading the body are cleared before new arguments set their own. With g(x) =
  // x+1 and h(x) = g(x)*2, reading h's body replaces g's "x" by the label "x" and marks it; a call
  // h(5) must clear that mark or the 5 would not be put in.
  const bool reading_body = in_function_body != 0;
  if (!reading_body)
    for_each_reachable(copy.data(), count, [](stack_item &item) { item.was_replaced = 0; });
  if (read_arguments(f, &copy) == FAILED)
    return FAILED;

  // Inside another definition the outer parameters are still unknown, so queries and calculation
  // wait and the copy is stored as a stack.
  if (!reading_body) {
    if (answer_state_queries(&copy) == FAILED)
      return FAILED;
    // The copy is private: nothing to restore afterwards.
    const int32_t saved_backups = allow_converted_item_backups;
    allow_converted_item_backups = 0;
    int known = resolve_items(copy.data(), count);
    // Put back before the result is examined, so every return below leaves the setting as it was
    // found.
    allow_converted_item_backups = saved_backups;
    if (known == 1) {
      // This stack is not registered and borrows its items from the vector, so nothing is deleted
      // afterwards. It carries the position of the definition, while the stored copy further down
      // carries the current source position.
      stack temporary;
      std::memset(&temporary, 0, sizeof(temporary));
      temporary.id = temporary.new_id = UNSET_MARKER;
      temporary.type = 3;
      temporary.file_id = f.file_id;
      temporary.line_number = f.line_number;
      temporary.stack_items = copy.data();
      temporary.item_count = count;
      double result = 0;
      if (compute_stack(&temporary, count, &result) == FAILED)
        return FAILED;
      number_double = result;
      // A result of 4.0 equals its integer form and returns SUCCEEDED; 3.5 differs from any
      // integer and returns NUMBER_FLOAT, with the exact value in number_double.
      number_value = double_to_int32(result);
      // A fraction must not be lost on its way back into the expression.
      return static_cast<double>(number_value) == result ? SUCCEEDED : NUMBER_FLOAT;
    }
  }

  stack *s = stack_new(count);
  if (s == nullptr)
    return FAILED;
  copy_items(s->stack_items, copy.data(), count);
  current_source_position(&s->file_id, &s->line_number);
  s->position = 0;
  s->in_function_body = reading_body ? 1 : 0;
  s->single_use = 1;
  if (stack_register(s) == FAILED) {
    stack_delete(s);
    return FAILED;
  }
  return NUMBER_STACK;
}

// The body goes with the record while the registry still holds it under the
// id it had when the function was defined (the exit clean-up after phase 4
// leaves renumbered stacks to free_stacks).
void free_function(user_function *f) {
  // The null test comes first because value is an id just for a calculation body. Comparing
  // pointers then shows whether that id still stands for this same stack.
  if (f->body != nullptr && stack_get(static_cast<int32_t>(f->value), 0) == f->body)
    stack_delete(f->body);
  delete f;
}

}  // namespace

// Gives "gfx.draw" for the name "draw" in namespace "gfx", and the plain name where there is no
// namespace. On failure *result is left unchanged.
int name_in_current_namespace(const char *name, const char *what, std::string *result) {
  // The running macro's namespace inside a macro, else the current file's.
  const std::string *name_space = active_files.empty() ? nullptr : &active_files.back().name_space;
  macro_argument_view view;
  if (macro_depth > 0 && get_macro_argument(0, &view) == SUCCEEDED && view.macro_name != nullptr) {
    const macro_record *running = find_macro_by_name(view.macro_name);
    name_space = running != nullptr ? &running->file_namespace : nullptr;
  }
  if (name_space == nullptr || name_space->empty()) {
    result->assign(name);
    return SUCCEEDED;
  }
  // The 1 is the dot, and ">=" keeps room for a closing NUL: "gfx.draw" counts 3 + 1 + 4 = 8 and
  // needs a MAX_NAME_LENGTH of at least 9.
  if (name_space->size() + 1 + std::strlen(name) >= static_cast<size_t>(MAX_NAME_LENGTH)) {
    report_error(error_type::ERROR,
                 "The current file namespace \"%s\" cannot be added to %s's \"%s\" name - increase MAX_NAME_LENGTH in "
                 "shared.h and recompile ZEB.\n",
                 name_space->c_str(), what, name);
    return FAILED;
  }
  *result = *name_space + "." + name;
  return SUCCEEDED;
}

user_function *find_user_function(const char *name) {
  for (user_function *f = user_functions_first; f != nullptr; f = f->next)
    if (f->name == name)
      return f;
  return nullptr;
}

// The namespaced name is tried first, so a function of the current namespace hides one with the
// same plain name.
user_function *find_user_function_in_namespace(const char *name) {
  std::string qualified;
  if (name_in_current_namespace(name, ".FUNCTION", &qualified) == SUCCEEDED) {
    user_function *f = find_user_function(qualified.c_str());
    if (f != nullptr)
      return f;
  }
  return find_user_function(name);
}

// The name is compared and stored as given, with no namespace added here. Both refusals come
// before the record is made and leave the list unchanged; after a later failure the record stays
// listed and its name stays taken.
int define_user_function(const char *name, int parenthesis_read) {
  if (find_user_function(name) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, ".FUNCTION called \"%s\" exists already!\n", name);
    return FAILED;
  }
  if (is_builtin_function_name(name)) {
    report_error(error_type::DIRECTIVE_ERROR, "You cannot redefine a built-in .FUNCTION \"%s\"!\n", name);
    return FAILED;
  }
  // In the list at once: a call inside its own body finds it without a body.
  user_function *f = new user_function;
  f->name = name;
  current_source_position(&f->file_id, &f->line_number);
  if (user_functions_last != nullptr)
    user_functions_last->next = f;
  else
    user_functions_first = f;
  user_functions_last = f;

  if (!parenthesis_read) {
    while (is_blank(at(source_cursor)))
      source_cursor++;
    if (at(source_cursor) != '(') {
      report_error(error_type::DIRECTIVE_ERROR, "Opening parenthesis is missing from function \"%s\".\n", name);
      return FAILED;
    }
    source_cursor++;
  }
  if (read_parameters(f) == FAILED)
    return FAILED;
  return read_body(f);
}

// Expects the cursor just past the call's "(". *consumed is set once the arguments have been
// tried, even if that failed, but not on the two early returns.
int call_user_function(const char *name, int32_t *consumed) {
  const user_function *f = find_user_function_in_namespace(name);
  if (f == nullptr)
    return USER_FUNCTION_NOT_FOUND;
  if (f->body_kind == FUNCTION_BODY_NONE || (f->body_kind == FUNCTION_BODY_STACK && f->body == nullptr))
    return USER_FUNCTION_NO_BODY;
  const int32_t start = source_cursor;
  int result = f->body_kind == FUNCTION_BODY_STACK ? call_calculation_function(*f) : call_number_function(*f);
  *consumed = source_cursor - start;
  // The cursor goes back and the caller learns the length instead: "3,4)" gives 4, the ")"
  // included. Line breaks counted on the way stay counted.
  source_cursor = start;
  return result;
}

void delete_user_function(user_function *function) {
  user_function *previous = nullptr;
  for (user_function *f = user_functions_first; f != nullptr; previous = f, f = f->next) {
    if (f != function)
      continue;
    if (previous != nullptr)
      previous->next = f->next;
    else
      user_functions_first = f->next;
    // Removing the tail moves the end back to the previous record, or to null if the list is now
    // empty, so the next definition does not link onto freed memory.
    if (user_functions_last == f)
      user_functions_last = previous;
    free_function(f);
    // Must leave here: the loop's step would read the next pointer of the freed record.
    return;
  }
}

void free_user_functions() {
  while (user_functions_first != nullptr) {
    // Taken before the record is freed. free_function also looks the body up in the stack
    // registry, so the registry must still be usable at this point.
    user_function *next = user_functions_first->next;
    free_function(user_functions_first);
    user_functions_first = next;
  }
  user_functions_last = nullptr;
}
