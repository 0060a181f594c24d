// The records that object and library files lay out the same way.
#include "backend.h"
#include "directives.h"
#include "driver.h"
#include "expressions.h"
#include "phase1.h"
#include "source.h"

// Appends counted tables to an output buffer: source files, exports, label sizes, ordering
// requests, calculation stacks and assertions. Each table opens with a 32-bit count, so where
// entries are filtered, the counting pass and the writing pass must accept the same ones. The
// tables are read from global lists, which stay unchanged here. The check for one-byte counts
// writes nothing itself and has to succeed before the stacks and assertions are written.
void put_source_files(output_bytes &out) {
  put_int32(out, static_cast<int32_t>(file_registry.size()));
  for (const file_record &file : file_registry) {
    put_string(out, file.name.c_str());
    put_int32(out, file.id);
    put_int32(out, static_cast<int32_t>(file.checksum));
  }
}

namespace {

// Accepts null, so a failed lookup can be passed straight in.
bool is_exportable(const definition *d) {
  return d != nullptr && (d->kind == DEFINITION_KIND_VALUE || d->kind == DEFINITION_KIND_STACK);
}

}  // namespace

void put_exports(output_bytes &out) {
  int32_t count = 0;
  for (const std::string &name : export_list)
    if (is_exportable(find_definition(name.c_str())))
      count++;
  put_int32(out, count);

  for (const std::string &name : export_list) {
    const definition *d = find_definition(name.c_str());
    if (d == nullptr) {
      console_print(0, "WARNING: Trying to export an unknown definition \"%s\".\n", name.c_str());
      continue;
    }
    if (d->kind == DEFINITION_KIND_STRING) {
      console_print(0, "INTERNAL_PHASE_2: Definition \"%s\" is a string definition, and it cannot be exported.\n",
                    name.c_str());
      continue;
    }
    // A label alias (a macro argument's binding) is no value the linker
    // could use; it is neither counted nor written.
    if (!is_exportable(d))
      continue;
    put_text(out, name.c_str());
    put_byte(out, d->kind == DEFINITION_KIND_STACK ? 1 : 0);
    put_double(out, d->value);
  }
}

// Assertion stacks are left out because put_assertions writes them beside their action and
// message.
bool stack_is_written(const stack *s) { return s != nullptr && !s->in_function_body && !s->is_assert; }

// Writes no count of its own; put_stack_record has already stored item_count. The type byte goes
// first because it decides whether a string or a double ends the item.
void put_stack_items(output_bytes &out, const stack *s) {
  for (int32_t i = 0; i < s->item_count; i++) {
    const stack_item &item = s->stack_items[i];
    put_byte(out, item.type);
    put_byte(out, item.sign);
    if (item.type == ITEM_KIND_LABEL || item.type == ITEM_KIND_STRING)
      put_string(out, item.string);
    else
      put_double(out, item.value);
  }
}

void put_label_sizes(output_bytes &out) {
  put_int32(out, static_cast<int32_t>(label_sizeof_list.size()));
  // Entries go out last to first, the reverse of the list's order.
  for (auto entry = label_sizeof_list.rbegin(); entry != label_sizeof_list.rend(); ++entry) {
    put_string(out, entry->name.c_str());
    put_int32(out, entry->size);
  }
}

namespace {

bool request_is_live(const placement_link *link) {
  // The null test must stay ahead of the read of alive.
  return link->enabled && link->section != nullptr && link->section->alive;
}

}  // namespace

void put_ordering_requests(output_bytes &out) {
  int32_t count = 0;
  for (const placement_link *link = placement_links; link != nullptr; link = link->next)
    if (request_is_live(link))
      count++;
  put_int32(out, count);
  for (const placement_link *link = placement_links; link != nullptr; link = link->next) {
    if (!request_is_live(link))
      continue;
    put_int32(out, link->section->id);
    put_byte(out, link->kind);
    put_string(out, link->section->name.c_str());
    put_string(out, link->target.c_str());
  }
}

// The counts that the files keep in one byte. Truncating one would make the
// linker misread everything after it, so such a file is refused instead.
int check_one_byte_counts(bool with_slots) {
  if (with_slots && slot_count > 255) {
    console_print(0, "INTERNAL_PHASE_2: An object file can hold 255 slots, but %d are defined.\n", slot_count);
    return FAILED;
  }
  for (int32_t id = 0; id < s_stack_calculations_count; id++) {
    const stack *s = s_stack_calculations[id];
    if (s != nullptr && (stack_is_written(s) || s->is_assert) && s->item_count > 255) {
      console_print(0, "INTERNAL_PHASE_2: Calculation stack %d has %d items, but an output file can hold 255.\n", s->id,
                    s->item_count);
      return FAILED;
    }
  }
  return SUCCEEDED;
}

namespace {

// The fields of a stack record that both files share; an object file also
// carries where the result goes (slot, bank, base), a library has no
// placement of its own. Assertions have a fixed type and no special byte.
void put_stack_record(output_bytes &out, const stack *s, bool assertion, bool with_placement) {
  put_int32(out, s->id);
  if (assertion) {
    put_byte(out, CALCULATION_ASSERT);
  } else {
    // The top bit holds the relative flag and the low seven the type: flag 1 with type 3 gives
    // 0x83.
    put_byte(out, (s->relative_flag << 7) | (s->type & 0x7F));
    put_byte(out, s->special_kind);
  }
  put_int32(out, s->section_id);
  put_int32(out, s->file_id);
  put_byte(out, s->item_count);
  put_byte(out, s->position);
  // These two bytes exist only for this type, so a record's length depends on the type byte before
  // them.
  if (!assertion && s->type == CALCULATION_BITS) {
    put_byte(out, s->bit_offset);
    put_byte(out, s->bit_count);
  }
  if (with_placement)
    put_byte(out, s->slot);
  put_int32(out, s->address);
  put_int32(out, s->line_number);
  if (with_placement) {
    put_int32(out, s->bank);
    put_int32(out, s->base);
  }
  put_stack_items(out, s);
}

}  // namespace

void put_stacks(output_bytes &out, bool with_placement) {
  int32_t count = 0;
  for (int32_t id = 0; id < s_stack_calculations_count; id++)
    if (stack_is_written(s_stack_calculations[id]))
      count++;
  put_int32(out, count);
  for (int32_t id = 0; id < s_stack_calculations_count; id++) {
    const stack *s = s_stack_calculations[id];
    if (stack_is_written(s))
      put_stack_record(out, s, false, with_placement);
  }
}

// Nothing is filtered, so the list size is the count. Each condition must point to a stack, as it
// is read without a null test.
void put_assertions(output_bytes &out, bool with_placement) {
  put_int32(out, static_cast<int32_t>(assertion_list.size()));
  for (const assertion_record &assertion : assertion_list) {
    put_byte(out, assertion.action);
    put_string(out, assertion.message.c_str());
    put_stack_record(out, assertion.condition, true, with_placement);
  }
}
