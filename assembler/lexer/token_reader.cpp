// The token reader: the plain readers that phase 1, the directives and the
// instruction encoder use to walk the program text.
#include <charconv>
#include <cstring>

#include "driver.h"
#include "lexer.h"
#include "lexer_text.h"
#include "phase1.h"
#include "source.h"

// Reads tokens and names from the program text at the global source_cursor and answers look-ahead
// questions about what follows. get_next_token leaves its result in token_buffer, the name readers
// in label_text, so the next read overwrites it. A raw name is first copied, then run through
// macro-argument expansion and brace substitution; the name readers add the namespace last.
// skip_next_token moves on without storing anything, and compare_next_symbol looks ahead without
// moving the cursor.
char token_buffer[4096];                 // the last token of get_next_token
int32_t token_length = 0;                // its length
int32_t token_start_index = 0;           // its first character in source_text, past blanks and commas
char directive_name[2048];               // upper-case "."-token without the dot, set by get_next_token
int32_t token_substitution_enabled = 1;  // cleared by the .IF/.REPT skipping code while it scans

// Tokens, names and words stay below this many characters.
static constexpr int32_t TOKEN_LIMIT = MAX_NAME_LENGTH;
// A quoted token may fill token_buffer but for its NUL.
static constexpr int32_t STRING_TOKEN_LIMIT = sizeof(token_buffer) - 1;

// The end of the text reads as NUL and so ends the loop. A backslash and its line break are
// skipped as a pair but still counted as a line break, which keeps the count in step with the
// cursor.
void skip_blanks_and_line_breaks() {
  for (;;) {
    char c = text_at(source_cursor);
    if (is_blank(c)) {
      at_line_start = 0;
      source_cursor++;
    } else if (is_line_continuation(source_cursor)) {
      at_line_start = 0;
      source_cursor += 2;
      count_line_break();
    } else if (c == '\n') {
      source_cursor++;
      count_line_break();
    } else {
      return;
    }
  }
}

// Macro-argument expansion and {...} substitution on a name that was just read.
// may_hold_brace false: the reader copied no "{", so only an expanded macro
// argument could bring one.
static int rewrite_name(char *text, int capacity, int32_t *length, bool may_hold_brace = true) {
  // The text must be NUL-terminated on entry, and its length is measured again because expansion
  // may change it. Expansion comes first, since an argument may bring in braces that the next step
  // has to see.
  if (macro_depth > 0) {
    if (expand_macro_arguments_nested(text, nullptr, nullptr) == FAILED)
      return FAILED;
    *length = static_cast<int32_t>(strlen(text));
    may_hold_brace = true;
  }
  // With substitution switched off, macro arguments are still expanded; only the brace step is
  // left out.
  if (may_hold_brace && token_substitution_enabled == 1 && substitute_braces(capacity, text, length) == FAILED)
    return FAILED;
  return SUCCEEDED;
}

static bool is_comparison_character(char c) { return c == '!' || c == '<' || c == '=' || c == '>'; }

// Expects the cursor on the opening quote. Blanks, commas and braces are plain content, but the
// string must close on its own line. It returns TOKEN_STRING instead of SUCCEEDED, which lets a
// caller tell a quoted token from a name.
static int read_quoted_token() {
  int32_t length = 0;
  source_cursor++;
  for (;;) {
    char c = text_at(source_cursor);
    if (c == '\n' || c == '\0') {
      report_error(error_type::NONE, "GET_NEXT_TOKEN: String wasn't terminated properly.\n");
      return FAILED;
    }
    if (c == '"') {
      source_cursor++;
      break;
    }
    char next = text_at(source_cursor + 1);
    // "\\" stays a pair for the escape processing; "\"" is a quote.
    bool pair = c == '\\' && (next == '\\' || next == '"');
    // For a\"b the buffer gets a"b, and for a\\b it gets both backslashes. Other escapes such as
    // \n are copied one character at a time.
    int32_t copied = pair && next == '\\' ? 2 : 1;
    // Tested before storing, so a pair is never split: after 4094 characters one more still fits,
    // but a pair does not.
    if (length + copied > STRING_TOKEN_LIMIT) {
      report_error(error_type::NONE, "GET_NEXT_TOKEN: Too long for a string.\n");
      return FAILED;
    }
    if (copied == 2)
      token_buffer[length++] = '\\';
    token_buffer[length++] = pair ? next : c;
    source_cursor += pair ? 2 : 1;
  }
  token_buffer[length] = '\0';
  // Expansion must precede escape processing: it relies on "\\" still being a pair to tell an
  // escaped backslash from the start of a reference.
  if (macro_depth > 0) {
    if (expand_macro_arguments_nested(token_buffer, nullptr, nullptr) == FAILED)
      return FAILED;
    length = static_cast<int32_t>(strlen(token_buffer));
  }
  if (process_escapes(token_buffer, &length) == FAILED)
    return FAILED;
  if (token_substitution_enabled == 1 &&
      substitute_braces(static_cast<int>(sizeof(token_buffer)), token_buffer, &length) == FAILED)
    return FAILED;
  // The two steps above take the length by pointer and may change it, so the NUL is set again at
  // the final length.
  token_buffer[length] = '\0';
  token_length = length;
  return TOKEN_STRING;
}

// Characters that end nothing and change no depth in get_next_token's name
// loop: a run of them is copied in one tight loop.
struct token_plain_table {
  bool plain[256];
  constexpr token_plain_table() : plain() {
    for (int c = 0; c < 256; c++)
      plain[c] = true;
    // The name loop's own tests look for exactly these characters. A new special character there
    // needs an entry here too, or the fast run copies straight over it.
    for (char c : {'\n', '\0', ',', ' ', '\t', '(', '{', '}'})
      plain[static_cast<unsigned char>(c)] = false;
  }
};
static constexpr token_plain_table token_plain;

// The first character picks the reader: a quote, a comparison run, a dot, or else a name. At the
// end of the text the call succeeds with an empty token, so SUCCEEDED alone does not mean that
// something was read.
int get_next_token() {
  skip_blanks_and_line_breaks();
  while (text_at(source_cursor) == ',')
    source_cursor++;
  token_start_index = source_cursor;

  char first = text_at(source_cursor);
  if (first == '"')
    return read_quoted_token();

  int32_t length = 0;
  // Only the name loop keeps track of braces; for the other branches true makes rewrite_name look
  // for them.
  bool brace_copied = true;
  // A run of these characters is one token, so "<=5" gives "<=" first and leaves "5" for the next
  // call.
  if (is_comparison_character(first)) {
    while (is_comparison_character(text_at(source_cursor)) && length < TOKEN_LIMIT)
      token_buffer[length++] = source_text[source_cursor++];
  } else if (first == '.') {
    token_buffer[length++] = source_text[source_cursor++];
    // The dot sits at token_buffer[0], so directive_name runs one index behind: for ".db" the "d"
    // goes to token_buffer[1] and as "D" to directive_name[0]. The token itself keeps its case. A
    // "-" ends the token: ".x-1" gives ".x".
    for (;;) {
      char c = text_at(source_cursor);
      if (c == '\n' || c == '\0' || is_blank(c) || c == '-' || length >= TOKEN_LIMIT)
        break;
      directive_name[length - 1] = to_upper_ascii(c);
      token_buffer[length++] = c;
      source_cursor++;
    }
    directive_name[length - 1] = '\0';
  } else {
    // Counts open braces. Inside them blanks, commas and "(" belong to the name, so "a{b c}d" is
    // one token.
    int depth = 0;
    brace_copied = false;
    for (;;) {
      // The run indexes source_text directly, without the bounds check of text_at, so a negative
      // cursor must not get in.
      if (source_cursor >= 0) {
        // Locals: the stores to token_buffer would make the globals (and
        // length, whose address is taken below) be read again. The run stops
        // at the text's end or where the token would pass its limit,
        // whichever comes first.
        const char *const text = source_text;
        int32_t at = source_cursor;
        const int32_t room = length < TOKEN_LIMIT ? TOKEN_LIMIT - length : 0;
        // Comparing the remaining text with the room avoids adding first. With 10 characters left
        // and room for 100 the run ends at source_size; with room for 5 it ends at at + 5. A
        // cursor past the end gives an empty run.
        const int32_t last = source_size - at < room ? source_size : at + room;
        char *to = token_buffer + length;
        while (at < last && token_plain.plain[static_cast<unsigned char>(text[at])])
          *to++ = text[at++];
        length = static_cast<int32_t>(to - token_buffer);
        source_cursor = at;
      }
      char c = text_at(source_cursor);
      if (c == '\n' || c == '\0')
        break;
      // An opening parenthesis ends a name but may start one, because the token must then hold
      // something.
      if (depth == 0 && (c == ',' || is_blank(c) || (c == '(' && length > 0)))
        break;
      if (c == '{') {
        depth++;
        brace_copied = true;
      } else if (c == '}') {
        // A closing brace without an opening one ends the token and stays unread.
        if (depth == 0)
          break;
        depth--;
      }
      if (length >= TOKEN_LIMIT)
        break;
      token_buffer[length++] = c;
      source_cursor++;
    }
  }
  // Each branch above stops at the limit, so even a token that ends exactly there is refused; the
  // longest accepted one has TOKEN_LIMIT - 1 characters.
  if (length >= TOKEN_LIMIT) {
    report_error(error_type::NONE, "GET_NEXT_TOKEN: Too long for a token.\n");
    return FAILED;
  }
  token_buffer[length] = '\0';
  if (rewrite_name(token_buffer, static_cast<int>(sizeof(token_buffer)), &length, brace_copied) == FAILED)
    return FAILED;

  // The count spares the lookup while there are no string definitions. A name that matches one is
  // replaced by its text, yet the result is still SUCCEEDED, not TOKEN_STRING.
  const definition *def = string_definition_count > 0 ? find_definition(token_buffer) : nullptr;
  if (def != nullptr && def->kind == DEFINITION_KIND_STRING) {
    if (def->text_length >= static_cast<int32_t>(sizeof(token_buffer))) {
      report_error(error_type::NONE, "GET_NEXT_TOKEN: Too long for a token.\n");
      return FAILED;
    }
    memcpy(token_buffer, def->text, def->text_length);
    length = def->text_length;
  }
  token_buffer[length] = '\0';
  token_length = length;
  return SUCCEEDED;
}

// Bytes from 128 up are accepted, which lets UTF-8 names through; the cast is needed because char
// may be signed.
static bool is_plain_name_character(char c) {
  return is_letter(c) || is_digit(c) || static_cast<unsigned char>(c) >= 128 || c == '.' || c == ':' || c == '@' ||
         c == '\\' || c == '_' || c == '{' || c == '}';
}

// The namespace step that ends every name reader.
static int add_context_namespace(char *name) {
  if (labels_get_namespace() == 1 && add_namespace_to_a_label(name, MAX_NAME_LENGTH + 1, 1) == FAILED)
    return FAILED;
  return SUCCEEDED;
}

// Outside braces quotes are dropped, so "abc" with or without them gives the same name. Inside
// braces everything up to the line's end is taken, quotes included. If no name character follows,
// the call succeeds with an empty name.
int get_next_plain_string() {
  skip_blanks_and_line_breaks();
  int32_t length = 0;
  int depth = 0;
  for (;;) {
    char c = text_at(source_cursor);
    if (c == '\n' || c == '\0')
      break;
    if (depth == 0) {
      if (c == '"') {
        source_cursor++;
        continue;
      }
      if (!is_plain_name_character(c))
        break;
    }
    // A closing brace without an opening one is copied as a plain character, and the depth never
    // goes below zero.
    if (c == '{') {
      depth++;
    } else if (c == '}' && depth > 0) {
      depth--;
    }
    if (length >= MAX_NAME_LENGTH - 1) {
      report_error(error_type::NONE, "GET_NEXT_PLAIN_STRING: Too long for a string.\n");
      return FAILED;
    }
    label_text[length++] = c;
    source_cursor++;
  }
  label_text[length] = '\0';
  if (rewrite_name(label_text, MAX_NAME_LENGTH + 1, &length) == FAILED)
    return FAILED;
  label_text[length] = '\0';
  if (add_context_namespace(label_text) == FAILED)
    return FAILED;
  // Measured last, as the namespace step works on the name in place and does not report a length.
  token_length = static_cast<int32_t>(strlen(label_text));
  return SUCCEEDED;
}

// Nothing is stored or expanded, so no length limit applies. Braces and parentheses have no
// meaning here: "f(1)" is skipped whole, though get_next_token stops at the "(", and "a{b c}" is
// skipped only up to the blank.
int skip_next_token() {
  for (;;) {
    char c = text_at(source_cursor);
    if (is_blank(c)) {
      at_line_start = 0;
      source_cursor++;
    } else if (c == ',') {
      source_cursor++;
    } else if (is_line_continuation(source_cursor)) {
      at_line_start = 0;
      source_cursor += 2;
      count_line_break();
    } else if (c == '\n') {
      source_cursor++;
      count_line_break();
    } else {
      break;
    }
  }

  char first = text_at(source_cursor);
  if (first == '"') {
    source_cursor++;
    for (;;) {
      char c = text_at(source_cursor);
      if (c == '\n' || c == '\0') {
        report_error(error_type::NONE, "SKIP_NEXT_TOKEN: String wasn't terminated properly.\n");
        return FAILED;
      }
      if (c == '"') {
        source_cursor++;
        return SUCCEEDED;
      }
      // The same two pairs as in read_quoted_token, so both find the same closing quote.
      char next = text_at(source_cursor + 1);
      source_cursor += c == '\\' && (next == '"' || next == '\\') ? 2 : 1;
    }
  }
  if (is_comparison_character(first)) {
    while (is_comparison_character(text_at(source_cursor)))
      source_cursor++;
    return SUCCEEDED;
  }
  for (;;) {
    char c = text_at(source_cursor);
    if (c == '\n' || c == '\0' || is_blank(c) || c == ',')
      return SUCCEEDED;
    source_cursor++;
  }
}

// Reads one word within the current line. An empty rest of the line gives NUMBER_END_OF_LINE: a
// line break is stepped over without a call to count_line_break, while at the end of the text the
// cursor stays, so repeated calls answer the same.
int read_label_word() {
  for (;;) {
    char c = text_at(source_cursor);
    if (is_blank(c)) {
      at_line_start = 0;
      source_cursor++;
    } else if (c == ',') {
      source_cursor++;
    } else {
      break;
    }
  }
  char c = text_at(source_cursor);
  if (c == '\n') {
    source_cursor++;
    return NUMBER_END_OF_LINE;
  }
  if (c == '\0')
    return NUMBER_END_OF_LINE;

  int32_t length = 0;
  // Once set, the flag stays set: in "a{b c} d" the later blanks join the word too, up to a comma,
  // a parenthesis or the line's end.
  bool braces_seen = false;
  for (;;) {
    c = text_at(source_cursor);
    if (c == '\n' || c == '\0' || c == '(' || c == ')' || c == ',')
      break;
    // The ending blank is consumed; the other delimiters are left for the caller.
    if (is_blank(c) && !braces_seen) {
      source_cursor++;
      break;
    }
    if (c == '{' || c == '}')
      braces_seen = true;
    if (length >= MAX_NAME_LENGTH - 1) {
      report_error(error_type::INPUT_NUMBER,
                   "The string is too long (max %d characters allowed). Please adjust MAX_NAME_LENGTH in shared.h and "
                   "recompile ZEB.\n",
                   MAX_NAME_LENGTH);
      return FAILED;
    }
    label_text[length++] = c;
    source_cursor++;
  }
  label_text[length] = '\0';
  if (rewrite_name(label_text, MAX_NAME_LENGTH + 1, &length) == FAILED)
    return FAILED;
  label_text[length] = '\0';
  return add_context_namespace(label_text);
}

// Only a to z are folded, so the result does not depend on the locale.
int compare_ignoring_case(const char *a, const char *b) {
  for (;; a++, b++) {
    char x = to_upper_ascii(*a);
    char y = to_upper_ascii(*b);
    if (x != y)
      return x < y ? -1 : 1;
    if (x == '\0')
      return 0;
  }
}

// 1 when the text at index spells word (ignoring case) and ends right after it.
static int token_at_equals(int32_t index, const char *word) {
  int32_t k = 0;
  for (; word[k] != '\0'; k++)
    if (to_upper_ascii(text_at(index + k)) != to_upper_ascii(word[k]))
      return 0;
  // Without this test a word would match as a prefix, such as "IF" on "IFDEF".
  char after = text_at(index + k);
  return after == '\n' || after == '\0' || is_blank(after) || after == ',';
}

// The macro-argument references that compare_next_symbol looks through;
// -1 when the token is not one of them or no macro is running.
static int compare_macro_reference(int32_t index, const char *word) {
  macro_argument_view view;
  char c = text_at(index + 1);
  if (c == '@') {
    if (get_macro_argument(0, &view) == FAILED)
      return -1;
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof(digits) - 1, view.invocation_number - 1).ptr;
    *end = '\0';
    // Compares with the same number that "\@" expands to, so the look-ahead agrees with the later
    // expansion.
    return strcmp(word, digits) == 0;
  }
  if (c == '?')
    return 0;
  // Any other character after the backslash is compared as plain text, with the backslash left
  // out.
  if (!is_digit(c))
    return token_at_equals(index + 1, word);
  int32_t number = 0;
  // The cap keeps the number at 999999 or below, so it cannot overflow.
  for (int32_t i = index + 1; is_digit(text_at(i)) && number < 100000; i++)
    number = number * 10 + (text_at(i) - '0');
  if (number == 0)
    return 0;
  if (get_macro_argument(number, &view) == FAILED)
    return -1;
  // Too few arguments are reported, but the answer is a plain "no", as this function has no
  // failure result.
  if (number > view.argument_count) {
    report_error(error_type::NONE, "COMPARE_NEXT_SYMBOL: Macro \"%s\" wasn't called with enough arguments.\n",
                 view.macro_name != nullptr ? view.macro_name : "");
    return 0;
  }
  // The argument is compared where it stands in the program text, not through its evaluated value.
  return token_at_equals(view.source_position, word);
}

// Blanks, commas and line breaks are passed over, so the symbol may stand on a later line.
int compare_next_symbol(const char *word) {
  int32_t index = source_cursor;
  for (;;) {
    char c = text_at(index);
    if (is_blank(c) || c == ',' || c == '\n') {
      index++;
    } else if (is_line_continuation(index)) {
      index += 2;
    } else {
      break;
    }
  }
  // "=" needs no delimiter after it: "=5" matches here, while token_at_equals would refuse it.
  if (strcmp(word, "=") == 0 && text_at(index) == '=')
    return 1;
  if (macro_depth > 0 && text_at(index) == '\\') {
    int answer = compare_macro_reference(index, word);
    if (answer >= 0)
      return answer;
  }
  return token_at_equals(index, word);
}

int expect_character(char c) {
  int32_t index = source_cursor;
  while (is_blank(text_at(index)))
    index++;
  // The size test matters when c is NUL: past the end text_at gives NUL as well, which would
  // otherwise match. On a mismatch the cursor stays put, before any blanks.
  if (text_at(index) != c || index >= source_size)
    return 0;
  if (index > source_cursor)
    at_line_start = 0;
  source_cursor = index + 1;
  return 1;
}

void copy_text_bounded(char *destination, size_t capacity, const char *text) {
  // Not even the NUL fits, and capacity - 1 would wrap around to a huge length.
  if (capacity == 0)
    return;
  // Longer text is cut: with a capacity of 4, "abcdef" becomes "abc".
  const size_t length = strnlen(text, capacity - 1);
  memcpy(destination, text, length);
  destination[length] = '\0';
}
