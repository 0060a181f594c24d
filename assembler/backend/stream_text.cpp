// The text form of the internal data stream: each command its letter and its
// fields, blank-separated ("k12 y697 "). The assembler itself never uses it;
// it shows a stream in tests and lets them write one by hand.
#include <cstring>
#include <string>

#include "backend.h"
#include "stream_format.h"

namespace {

// Fields end at any white space.
inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// The cast turns characters below '0' into large values, so one comparison covers both ends: '/'
// gives 255.
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// Each method moves `at` past the text it used and appends the binary form to the caller's string.
// One that fails may already have done part of both, so the caller must drop that string. `text`
// is a reference and has to outlive the scanner.
struct text_scanner {
  const std::string &text;
  size_t at;

  void skip_space() {
    while (at < text.size() && is_space(text[at]))
      at++;
  }

  // A signed decimal of 32 bits, leading white space skipped.
  bool read_number(int32_t *value) {
    skip_space();
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
      negative = text[at++] == '-';
    if (at >= text.size() || !is_digit(text[at]))
      return false;
    int64_t magnitude = 0;
    while (at < text.size() && is_digit(text[at])) {
      magnitude = magnitude * 10 + (text[at++] - '0');
      // Checked after each digit, so the 64-bit sum cannot overflow however long the number is.
      // 2147483648 passes here because -2147483648 fits 32 bits; without a minus sign the
      // INT32_MAX check rejects it.
      if (magnitude > 2147483648LL)
        return false;
    }
    const int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX)
      return false;
    *value = static_cast<int32_t>(result);
    return true;
  }

  bool number(std::string *out, int32_t *value = nullptr) {
    int32_t read = 0;
    if (!read_number(&read))
      return false;
    char buffer[STREAM_NUMBER_ROOM];
    // 697 has the zigzag form 1394 and is appended as the two bytes F2 0A.
    out->append(buffer, put_stream_number(buffer, read));
    if (value != nullptr)
      *value = read;
    return true;
  }

  // One blank-free token of 1 to MAX_NAME_LENGTH characters.
  bool name(std::string *out) {
    skip_space();
    const size_t start = at;
    while (at < text.size() && !is_space(text[at]))
      at++;
    const size_t length = at - start;
    if (length == 0 || length > static_cast<size_t>(MAX_NAME_LENGTH))
      return false;
    char buffer[STREAM_NUMBER_ROOM];
    out->append(buffer, put_stream_number(buffer, static_cast<int32_t>(length)));
    out->append(text, start, length);
    // The reader refuses a name without this NUL. A name "foo" is appended as 06, its three
    // characters and 00, where 06 is the zigzag form of 3.
    out->push_back(0);
    return true;
  }

  bool numbers(std::string *out, int count) {
    for (int i = 0; i < count; i++)
      if (!number(out))
        return false;
    return true;
  }

  // The fields of the command whose letter was just read.
  bool fields(field_layout layout, std::string *out) {
    int32_t first = 0;
    switch (layout) {
      case LAYOUT_NONE:
        return true;
      case LAYOUT_INT:
        return numbers(out, 1);
      case LAYOUT_INT2:
        return numbers(out, 2);
      case LAYOUT_INT4:
        return numbers(out, 4);
      case LAYOUT_NAME:
        return name(out);
      case LAYOUT_INT_NAME:
        return numbers(out, 1) && name(out);
      case LAYOUT_NAMESPACE:
        return number(out, &first) && (first == NAMESPACE_NONE || name(out));
      case LAYOUT_BITS: {
        if (!number(out, &first))
          return false;
        if (first == BITS_FINISH)
          return true;
        skip_space();
        if (at >= text.size())
          return false;
        // The kind is copied as it stands, and its value may follow without a blank, as
        // stream_text writes it.
        const char kind = text[at++];
        out->push_back(kind);
        return kind == static_cast<char>(bits_op::LABEL) ? name(out) : number(out);
      }
      case LAYOUT_UNKNOWN:
        break;
    }
    return false;
  }
};

}  // namespace

// stream_cursor_at reads the commands before `from` to learn the current line, which the one-byte
// line marks need: they hold no number, yet are shown here with one.
std::string stream_text(size_t from) {
  std::string out;
  stream_cursor cursor = stream_cursor_at(from);
  stream_record record;
  for (;;) {
    const int result = stream_read_command(&cursor, &record);
    if (result == STREAM_END)
      return out;
    if (result != SUCCEEDED)
      return out + "?";
    out.push_back(static_cast<char>(record.letter));
    // Each field brings its own trailing blank, so only a command without fields needs one here.
    if (record.number_count == 0 && record.name_length == 0)
      out.push_back(' ');
    for (int32_t i = 0; i < record.number_count; i++) {
      // A BITS field's kind goes before its value.
      if (i == 1 && record.letter == stream_op::BITS)
        out.push_back(static_cast<char>(record.bits_kind));
      out.append(std::to_string(record.numbers[i])).push_back(' ');
    }
    if (record.name_length > 0) {
      // A label field has one number, its width, so the loop above has not written its kind.
      if (record.letter == stream_op::BITS)
        out.push_back(static_cast<char>(record.bits_kind));
      out.append(record.name, static_cast<size_t>(record.name_length)).push_back(' ');
    }
  }
}

// Commands ahead of a bad one stay in the stream; from the bad one's letter on, the text is
// appended as raw bytes and the result is FAILED.
int stream_append_text(const std::string &text) {
  text_scanner in{text, 0};
  for (;;) {
    in.skip_space();
    if (in.at >= text.size())
      return SUCCEEDED;
    const size_t start = in.at;
    const char letter = text[in.at++];
    const field_layout layout = layout_of(static_cast<stream_op>(letter));
    std::string command(1, letter);
    if (layout == LAYOUT_UNKNOWN || !in.fields(layout, &command)) {
      stream_append_bytes(text.data() + start, text.size() - start);
      return FAILED;
    }
    // Appended in one call so that the command lies within one block, since the reader does not
    // carry a command over into the next.
    stream_append_bytes(command.data(), command.size());
  }
}
