// Integer arrays that live while phase 1 runs: .ARRAYDEFINE makes one,
// .ARRAYIN fills it, .ARRAYOUT reads an element into a definition, and
// .ARRAYDB/.ARRAYDW/.ARRAYDL/.ARRAYDD write elements out as data (a
// lookup table: an index, or each character of a string, picks the element).
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backend.h"
#include "directive_handlers.h"
#include "directives.h"
#include "driver.h"
#include "lexer.h"
#include "phase1.h"
#include "source.h"

namespace {

// Keeps named int32_t arrays in one file-wide list and serves the directives that define, fill,
// read and emit them. A handler finds its array by name, then reads indices or values from the
// line until it ends. Only filling can enlarge an array; reading beyond its size is an error. With
// at least 256 elements, each array has an entry for every byte value, so any character can be
// used as an index. The memory stays allocated until free_arrays runs.
constexpr int32_t MINIMUM_ARRAY_SIZE = 256;

// elements is a plain owning pointer and there is no destructor, so copying or moving a record
// shares the memory without freeing it. Only grow_to_hold and free_arrays release it.
struct array_record {
  std::string name;
  int32_t size = 0;             // elements in use; indices below it are valid
  int32_t capacity = 0;         // elements allocated
  int32_t *elements = nullptr;  // calloc'd: large arrays cost only the pages written
};

// Names are unique, because read_array_name refuses one that is already here. Adding an array can
// move the records, so a pointer from find_array must not be kept across a definition.
std::vector<array_record> arrays;

// Messages quote the directive as the user wrote it, without the dot.
struct written_name {
  char text[MAX_NAME_LENGTH + 1];
  // Must be built before the handler reads its operands, since reading more tokens can replace
  // token_buffer.
  written_name() {
    const char *from = token_buffer[0] == '.' ? token_buffer + 1 : token_buffer;
    // The length is capped at MAX_NAME_LENGTH, which leaves room in text for the closing 0.
    size_t length = strnlen(from, MAX_NAME_LENGTH);
    std::memcpy(text, from, length);
    text[length] = 0;
  }
};

array_record *find_array(const char *name) {
  for (array_record &a : arrays)
    if (a.name == name)
      return &a;
  return nullptr;
}

// A name of this line into label_text: commas and blanks before it are
// skipped, and a line that has ended gives none (false, label_text empty)
// rather than the next line's first word.
int read_name_on_this_line(bool *found) {
  while (source_cursor < source_size &&
         (source_text[source_cursor] == ' ' || source_text[source_cursor] == '\t' || source_text[source_cursor] == ','))
    source_cursor++;
  *found = false;
  label_text[0] = '\0';
  if (at_end_of_line())
    return SUCCEEDED;
  if (get_next_plain_string() == FAILED)
    return FAILED;
  *found = label_text[0] != '\0';
  return SUCCEEDED;
}

// Makes a keyword optional: it is consumed if it comes next, and otherwise nothing is read.
void skip_keyword(const char *word) {
  if (keyword_on_this_line(word))
    skip_next_token();
}

// Grows the array so that index is inside it; new elements are 0.
int grow_to_hold(array_record *a, int64_t index) {
  if (index < a->size)
    return SUCCEEDED;
  // The size becomes index + 1, which for INT32_MAX would no longer fit in 32 bits.
  if (index >= INT32_MAX) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of memory resizing the array.\n");
    return FAILED;
  }
  if (index >= a->capacity) {
    // Doubling keeps a long series of appended values from copying the array each time. From 256
    // elements, index 300 gives a capacity of 512, while index 1000 is beyond the double and gives
    // 1001.
    int64_t capacity = static_cast<int64_t>(a->capacity) * 2;
    if (capacity <= index)
      capacity = index + 1;
    if (capacity > INT32_MAX)
      capacity = INT32_MAX;
    // The old block is released only after the new one exists, so a failed allocation leaves the
    // array as it was.
    int32_t *grown = static_cast<int32_t *>(calloc(static_cast<size_t>(capacity), sizeof(int32_t)));
    if (grown == nullptr) {
      report_error(error_type::DIRECTIVE_ERROR, "Out of memory resizing the array.\n");
      return FAILED;
    }
    // Only the elements in use are copied; calloc has already set the rest to 0.
    std::memcpy(grown, a->elements, static_cast<size_t>(a->size) * sizeof(int32_t));
    free(a->elements);
    a->elements = grown;
    a->capacity = static_cast<int32_t>(capacity);
  }
  // Nothing has to be cleared when the array grows within its capacity: elements at or above size
  // have never been written and are still 0.
  a->size = static_cast<int32_t>(index + 1);
  return SUCCEEDED;
}

// "[NAME] name": the array must exist.
int read_existing_array(array_record **found) {
  skip_keyword("NAME");
  bool named = false;
  // named is not tested. A line without a name leaves label_text empty, no array has an empty
  // name, and the lookup below reports it.
  if (read_name_on_this_line(&named) == FAILED)
    return FAILED;
  *found = find_array(label_text);
  if (*found == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Array \"%s\" doesn't exist.\n", label_text);
    return FAILED;
  }
  return SUCCEEDED;
}

// "[INDEX] i" of .ARRAYIN and .ARRAYOUT: an integer, not negative.
int read_index(const char *directive, int32_t *index) {
  skip_keyword("INDEX");
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs an immediate value for the index.\n", directive);
    return FAILED;
  }
  if (number_value < 0) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs a positive or zero value for the index.\n", directive);
    return FAILED;
  }
  *index = number_value;
  return SUCCEEDED;
}

// Does not check the sign, because directive_arraydefine raises any smaller value to the minimum.
int read_size(const char *written, int32_t *size) {
  const int read = input_number();
  if (read == FAILED)
    return FAILED;
  if (read != SUCCEEDED) {
    report_error(error_type::DIRECTIVE_ERROR, ".%s needs an immediate value for the size.\n", written);
    return FAILED;
  }
  *size = number_value;
  return SUCCEEDED;
}

// *named stays false when the line holds no name.
int read_array_name(std::string *name, bool *named) {
  if (read_name_on_this_line(named) == FAILED)
    return FAILED;
  if (!*named)
    return SUCCEEDED;
  if (find_array(label_text) != nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "\"%s\" is already defined.\n", label_text);
    return FAILED;
  }
  name->assign(label_text);
  return SUCCEEDED;
}

// The bits and the stream command of each .ARRAYD? width.
struct element_width {
  int bits;
  stream_op op;
};

element_width width_of(const char *upper_name) {
  // Position 6 is the last letter of the directive, as in ARRAYDW, where A is position 0. ARRAYDB
  // takes the default.
  switch (upper_name[6]) {
    case 'W':
      return {16, stream_op::WORD};
    case 'L':
      return {24, stream_op::VALUE_24};
    case 'D':
      return {32, stream_op::VALUE_32};
    default:
      return {8, stream_op::BYTE};
  }
}

// One element as data, after its range check. character is -1 for an
// index that was given as a number.
int write_element(const array_record &a, int32_t index, int character, const element_width &width) {
  const int32_t value = a.elements[index];
  // Checked before anything is sent, so a value that is too wide fails instead of being cut to the
  // width.
  if (!data_value_fits(value, width.bits)) {
    if (character < 0)
      report_error(error_type::DIRECTIVE_ERROR, "The value (%d) in the array (index %d) is out of %d-bit range!\n",
                   value, index, width.bits);
    else
      report_error(error_type::DIRECTIVE_ERROR,
                   "The value (%d) in the array (index %d, '%c') is out of %d-bit range!\n", value, index, character,
                   width.bits);
    return FAILED;
  }
  stream_command(width.op, value);
  return SUCCEEDED;
}

}  // namespace

void free_arrays() {
  for (array_record &a : arrays)
    free(a.elements);
  // The list is emptied together with the memory, so no freed pointer remains and a second call
  // does nothing.
  arrays.clear();
}

int directive_arraydefine(int) {
  written_name written;
  std::string name;
  bool named = false;
  bool sized = false;
  int32_t size = 0;
  // A line can open with the bare name. If it opens with a keyword, the loop below reads the name
  // instead.
  if (!keyword_on_this_line("NAME") && !keyword_on_this_line("SIZE")) {
    if (read_array_name(&name, &named) == FAILED)
      return FAILED;
  }
  // NAME and SIZE can come in either order. ".ARRAYDEFINE Table 300" uses neither: the name is
  // read above, this loop ends at once, and 300 is read as the size after it.
  for (;;) {
    if (keyword_on_this_line("NAME")) {
      skip_next_token();
      if (read_array_name(&name, &named) == FAILED)
        return FAILED;
    } else if (keyword_on_this_line("SIZE")) {
      skip_next_token();
      if (read_size(written.text, &size) == FAILED)
        return FAILED;
      sized = true;
    } else {
      break;
    }
  }
  if (!named) {
    console_print(0, ".%s need a name.\n", written.text);
    return FAILED;
  }
  if (!sized && read_size(written.text, &size) == FAILED)
    return FAILED;

  array_record a;
  a.name = name;
  // Sizes of 10, 0 or -5 all give 256 elements, and 300 gives 300.
  a.size = a.capacity = size > MINIMUM_ARRAY_SIZE ? size : MINIMUM_ARRAY_SIZE;
  a.elements = static_cast<int32_t *>(calloc(static_cast<size_t>(a.capacity), sizeof(int32_t)));
  if (a.elements == nullptr) {
    report_error(error_type::DIRECTIVE_ERROR, "Out of memory while allocating a new array.\n");
    return FAILED;
  }
  arrays.push_back(std::move(a));
  return SUCCEEDED;
}

int directive_arrayin(int) {
  array_record *a = nullptr;
  int32_t index = 0;
  if (read_existing_array(&a) == FAILED || read_index("ARRAYIN", &index) == FAILED)
    return FAILED;
  if (keyword_on_this_line("VALUES"))
    skip_next_token();
  else
    skip_keyword("VALUE");
  // Values go to consecutive elements: index 5 followed by 10, 20 and 30 fills elements 5, 6 and
  // 7. The position is 64-bit, so stepping past the largest index reaches the refusal in
  // grow_to_hold instead of overflowing.
  for (int64_t at = index;; at++) {
    const int read = input_number();
    if (read == FAILED)
      return FAILED;
    if (read == NUMBER_END_OF_LINE)
      break;
    if (read != SUCCEEDED) {
      report_error(error_type::DIRECTIVE_ERROR, ".ARRAYIN needs an immediate value for the value.\n");
      return FAILED;
    }
    const int32_t value = number_value;
    // Has to come before the store: it makes the index valid and can replace a->elements.
    if (grow_to_hold(a, at) == FAILED)
      return FAILED;
    a->elements[at] = value;
  }
  // The loop ends normally only when input_number has reported the end of the line, so that line
  // break is counted here.
  count_line_break();
  return SUCCEEDED;
}

int directive_arrayout(int) {
  array_record *a = nullptr;
  int32_t index = 0;
  if (read_existing_array(&a) == FAILED || read_index("ARRAYOUT", &index) == FAILED)
    return FAILED;
  // Unlike .ARRAYIN, reading does not enlarge the array.
  if (index >= a->size) {
    report_error(error_type::DIRECTIVE_ERROR, "Index %d is out of array \"%s\"'s size of %d items.\n", index,
                 a->name.c_str(), a->size);
    return FAILED;
  }
  const int32_t value = a->elements[index];
  skip_keyword("DEFINITION");
  bool named = false;
  if (read_name_on_this_line(&named) == FAILED)
    return FAILED;
  if (!named) {
    report_error(error_type::DIRECTIVE_ERROR, ".ARRAYOUT needs a definition name.\n");
    return FAILED;
  }
  if (refuse_reserved_definition_name(label_text))
    return FAILED;
  return redefine_definition(label_text, nullptr, DEFINITION_KIND_VALUE, 0, value);
}

int directive_arraydata(int) {
  written_name written;
  const element_width width = width_of(directive_name);
  array_record *a = nullptr;
  if (read_existing_array(&a) == FAILED)
    return FAILED;
  skip_keyword("INDICES");
  for (;;) {
    // Numbers and strings can be mixed on one line; each is written out before the next is read,
    // so the data keeps the order of the line.
    const int read = input_number();
    if (read == FAILED)
      return FAILED;
    if (read == NUMBER_END_OF_LINE)
      break;
    if (read == SUCCEEDED) {
      const int32_t index = number_value;
      if (index < 0) {
        report_error(error_type::DIRECTIVE_ERROR, ".%s needs a positive or zero value for the index.\n", written.text);
        return FAILED;
      }
      if (index >= a->size) {
        report_error(error_type::DIRECTIVE_ERROR, "Index %d is out of array \"%s\"'s size of %d items.\n", index,
                     a->name.c_str(), a->size);
        return FAILED;
      }
      if (write_element(*a, index, -1, width) == FAILED)
        return FAILED;
    } else if (read == NUMBER_STRING) {
      for (int32_t i = 0; i < string_size; i++) {
        // The cast keeps characters from $80 up as 128-255, where a signed char would give a
        // negative index. The string "AB" picks elements 65 and 66.
        const int character = static_cast<unsigned char>(label_text[i]);
        if (character >= a->size) {
          report_error(error_type::DIRECTIVE_ERROR, "Index %d ('%c') is out of array \"%s\"'s size of %d items.\n",
                       character, character, a->name.c_str(), a->size);
          return FAILED;
        }
        // The character is passed a second time so that a range error can quote it.
        if (write_element(*a, character, character, width) == FAILED)
          return FAILED;
      }
    } else {
      report_error(error_type::DIRECTIVE_ERROR, ".%s needs an immediate value or a string for the index.\n",
                   written.text);
      return FAILED;
    }
  }
  count_line_break();
  return SUCCEEDED;
}
