// Test lines hidden in source comments (-s).
#include <cstring>

#include "bincheck.h"

namespace {

bool marker_at(std::string_view text, size_t at, std::string_view marker) {
  return text.compare(at, marker.size(), marker) == 0;
}

}  // namespace

// The joined pieces are never longer than the text consumed so far (each
// piece follows a marker of five or six characters), so writing in place
// never overtakes reading.
size_t extract_comments(char *text, size_t length) {
  std::string_view all(text, length);
  size_t written = 0;
  bool any = false;
  size_t at = 0;
  while (at < length) {
    char c = text[at];
    if (c != ';' && c != '/') {
      at++;
      continue;
    }
    size_t start;
    std::string_view terminator;
    if (marker_at(all, at, "; @BC")) {
      start = at + 5;
      terminator = "\n";
    } else if (marker_at(all, at, "// @BC")) {
      start = at + 6;
      terminator = "\n";
    } else if (marker_at(all, at, "/* @BC")) {
      start = at + 6;
      terminator = "*/";
    } else {
      at++;
      continue;
    }
    size_t end = all.find(terminator, start);
    if (end == std::string_view::npos)
      end = length;
    if (any)
      text[written++] = '\n';
    any = true;
    std::memmove(text + written, text + start, end - start);
    written += end - start;
    // A line comment's newline may precede the next marker; a block comment's "*/" is its own.
    at = terminator == "\n" ? end : (end == length ? end : end + 2);
  }
  return written;
}
