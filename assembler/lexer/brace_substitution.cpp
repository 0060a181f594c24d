// {...} substitution: every "{expr}" in a name or string becomes the value
// of the expression, "{%.4x{expr}}" the value in that printf format.
#include <cstdio>
#include <cstring>
#include <string>

#include "driver.h"
#include "expressions.h"
#include "lexer.h"

namespace {

bool is_blank_character(char c) { return c == ' ' || c == '\t'; }

bool is_format_symbol(char c) { return (c >= '0' && c <= '9') || c == 'x' || c == 'X' || c == 'd' || c == 'i'; }

// The index of the "}" that closes the brace group opened just before from;
// -1 when the text ends first. Quoted parts are passed over.
int32_t closing_brace(const std::string &text, size_t from) {
  int depth = 0;
  for (size_t i = from; i < text.size(); i++) {
    char c = text[i];
    if (c == '"') {
      for (i++; i < text.size() && text[i] != '"'; i++)
        if (text[i] == '\\' && i + 1 < text.size())
          i++;
      if (i >= text.size())
        return -1;
    } else if (c == '{') {
      depth++;
    } else if (c == '}') {
      if (depth == 0)
        return static_cast<int32_t>(i);
      depth--;
    }
  }
  return -1;
}

// printf with a format of "%." and up to three of the format symbols: the
// digits before the first letter are the precision, the letter the
// conversion, what follows it is copied. A format without a letter writes
// the value in decimal.
void append_formatted(std::string *out, const std::string &format, int32_t value) {
  size_t letter = format.find_first_of("xXdi", 2);
  std::string precision = format.substr(2, letter == std::string::npos ? std::string::npos : letter - 2);
  char conversion = letter == std::string::npos ? 'd' : format[letter];
  std::string tail = letter == std::string::npos ? "" : format.substr(letter + 1);
  int digits = precision.empty() ? 0 : std::stoi(precision);
  char buffer[1024];  // three precision digits make at most 999 digits and a sign
  if (conversion == 'x' || conversion == 'X')
    std::snprintf(buffer, sizeof(buffer), conversion == 'x' ? "%.*x" : "%.*X", digits, static_cast<unsigned>(value));
  else
    std::snprintf(buffer, sizeof(buffer), "%.*d", digits, value);
  *out += buffer;
  *out += tail;
}

int substitute(std::string *text);

// One "{...}" whose "{" stands at open; on success *next is the index after
// its closing "}" and the replacement has been appended to out.
int substitute_one(const std::string &text, size_t open, std::string *out, size_t *next) {
  size_t p = open + 1;
  while (p < text.size() && is_blank_character(text[p]))
    p++;
  std::string format;
  if (text.size() - p >= 5 && text[p] == '%' && text[p + 1] == '.') {
    format = "%.";
    p += 2;
    for (int n = 0; n < 3 && p < text.size() && text[p] != '{'; n++, p++) {
      if (!is_format_symbol(text[p])) {
        report_error(error_type::INPUT_NUMBER, "Unsupported formatting symbol '%c'.\n", text[p]);
        return FAILED;
      }
      format += text[p];
    }
    if (p >= text.size() || text[p] != '{') {
      report_error(error_type::INPUT_NUMBER, "Error in formatting. Formatting string is too long?\n");
      return FAILED;
    }
    p++;
  }
  int32_t close = closing_brace(text, p);
  if (close < 0) {
    report_error(error_type::INPUT_NUMBER, "The end of the substitution is missing a '}'. Got '%c' instead.\n", ' ');
    return FAILED;
  }
  // Braces inside the expression are substituted first, innermost first.
  std::string expression = text.substr(p, static_cast<size_t>(close) - p);
  if (expression.find('{') != std::string::npos && substitute(&expression) == FAILED)
    return FAILED;
  expression += '}';

  int32_t value = 0;
  int32_t consumed = 0;
  int result = STACK_CALCULATE(expression.c_str(), &value, &consumed, 1);
  switch (result) {
    case SUCCEEDED:
    case NUMBER_FLOAT:
      if (format.empty())
        *out += std::to_string(number_value);
      else
        append_formatted(out, format, number_value);
      break;
    case CALC_RESULT_STRING:
    case NUMBER_STRING:
      if (!format.empty()) {
        report_error(error_type::INPUT_NUMBER, "Cannot use formatting with strings.\n");
        return FAILED;
      }
      *out += label_text;
      break;
    case CALC_RESULT_LABEL:
    case NUMBER_LABEL:
      report_error(error_type::INPUT_NUMBER,
                   "Label \"%s\" cannot be used in a substitution here as its value is unknown.\n", label_text);
      return FAILED;
    case NUMBER_STACK:
    case CALC_POSTPONED:
      report_error(error_type::INPUT_NUMBER,
                   "Postponed calculation is not suitable for substitution as we need immediate results.\n");
      return FAILED;
    case FAILED:
      return FAILED;
    default:
      report_error(error_type::INPUT_NUMBER,
                   "Unhandled return type %d from stack_calculate()! Please submit a bug report!\n", result);
      return FAILED;
  }
  // The expression must end at its closing brace.
  size_t end = static_cast<size_t>(consumed);
  while (end < expression.size() && is_blank_character(expression[end]))
    end++;
  if (end != expression.size() - 1) {
    report_error(error_type::INPUT_NUMBER, "The end of the substitution is missing a '}'. Got '%c' instead.\n",
                 expression[end]);
    return FAILED;
  }
  p = static_cast<size_t>(close) + 1;
  if (!format.empty()) {
    while (p < text.size() && is_blank_character(text[p]))
      p++;
    if (p >= text.size() || text[p] != '}') {
      report_error(error_type::INPUT_NUMBER, "The end of the substitution is missing a '}'. Got '%c' instead.\n",
                   p < text.size() ? text[p] : ' ');
      return FAILED;
    }
    p++;
  }
  *next = p;
  return SUCCEEDED;
}

int substitute(std::string *text) {
  std::string out;
  out.reserve(text->size());
  size_t i = 0;
  while (i < text->size()) {
    size_t open = text->find('{', i);
    if (open == std::string::npos) {
      out.append(*text, i, std::string::npos);
      break;
    }
    out.append(*text, i, open - i);
    if (substitute_one(*text, open, &out, &i) == FAILED)
      return FAILED;
  }
  *text = std::move(out);
  return SUCCEEDED;
}

}  // namespace

int substitute_braces(int capacity, char *text, int32_t *length) {
  int32_t size = length != nullptr ? *length : static_cast<int32_t>(std::strlen(text));
  if (std::memchr(text, '{', static_cast<size_t>(size)) == nullptr)
    return SUCCEEDED;
  if (size >= MAX_NAME_LENGTH + 1) {
    report_error(error_type::INPUT_NUMBER, "Buffer for substitution is too small! Please submit a bug report!\n");
    return FAILED;
  }
  std::string work(text, static_cast<size_t>(size));
  if (substitute(&work) == FAILED)
    return FAILED;
  if (work.size() >= static_cast<size_t>(MAX_NAME_LENGTH + 1) || work.size() >= static_cast<size_t>(capacity)) {
    std::string shown(text, static_cast<size_t>(size));
    report_error(error_type::INPUT_NUMBER, "Cannot perform substitutions for string \"%s\", buffer is too small.\n",
                 shown.c_str());
    return FAILED;
  }
  std::memcpy(text, work.data(), work.size());
  text[work.size()] = '\0';
  if (length != nullptr)
    *length = static_cast<int32_t>(work.size());
  return SUCCEEDED;
}
