// Loading source files: the program text, the file registry and the splicing
// of an included file's normalised text at the read position.
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "driver.h"
#include "hashmap.h"
#include "source.h"

char *source_text = nullptr;             // grown by include_file only; phase 1 reads it
int32_t source_size = 0;                 // bytes in source_text (a NUL follows them)
int32_t source_cursor = 0;               // the read position, moved by the readers
std::vector<file_record> file_registry;  // every opened file, appended by include_file
int32_t source_text_kept_end = 0;        // raised by keep_source_text_before, moved by the splices

void keep_source_text_before(int32_t position) {
  if (position > source_text_kept_end)
    source_text_kept_end = position;
}

bool names_a_source_file(const std::string &name) {
  std::error_code ignored;
  auto same = [&](const std::string &source) {
    return source == name || std::filesystem::equivalent(source, name, ignored);
  };
  if (same(options.source_file_name))
    return true;
  for (const file_record &file : file_registry)
    if (same(file.name))
      return true;
  return false;
}

namespace {

// Bytes of the last file read; grows to the largest file and is reused.
char *raw_buffer = nullptr;
size_t raw_capacity = 0;
// Marker + normalised text + end marker of an include; reused likewise.
char *splice_buffer = nullptr;
size_t splice_capacity = 0;
int32_t next_file_id = 1;
// Bytes allocated for source_text (its size and the NUL after it fit).
size_t source_capacity = 0;

// The text that closes the main file: the end marker, then line breaks
// enough for any reader that looks ahead past the last line.
constexpr int MAIN_TAIL_LINE_BREAKS = 1024;
constexpr char END_MARKER[] = "\n.E ";
constexpr size_t END_MARKER_LENGTH = sizeof(END_MARKER) - 1;

int grow_buffer(char **buffer, size_t *capacity, size_t wanted) {
  if (wanted <= *capacity)
    return SUCCEEDED;
  char *grown = static_cast<char *>(std::realloc(*buffer, wanted));
  if (grown == nullptr)
    return FAILED;
  *buffer = grown;
  *capacity = wanted;
  return SUCCEEDED;
}

std::string build_start_marker(int32_t file_id, const char *name_space) {
  int32_t level = include_isolation_level == 0 ? 0 : include_isolation_level + 1;
  std::string marker = "\n.CHANGEFILE ";
  marker += std::to_string(file_id);
  if (name_space != nullptr && name_space[0] != '\0') {
    marker += " NAMESPACE ";
    marker += name_space;
  } else {
    marker += " NONAMESPACE";
  }
  marker += ' ';
  marker += std::to_string(level);
  marker += '\n';
  return marker;
}

}  // namespace

int include_file(const char *name, int32_t *inserted_size, const char *name_space, int use_name_as_is,
                 int reuse_read_text) {
  *inserted_size = 0;
  FILE *file = nullptr;
  if (find_file(name, &file, use_name_as_is, "rb") == FAILED)
    return FAILED;
  // find_file may open another file later; keep the name this one was opened as.
  const std::string opened_name = full_name;
  const char *shown = opened_name.c_str();

  long file_size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0)
    file_size = std::ftell(file);
  if (file_size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    report_error(error_type::INCLUDE_FILE, "Could not read all %d bytes of \"%s\"!\n", 0, shown);
    return FAILED;
  }
  // The text and its positions are int32; leave room for the markers too.
  if (file_size > INT32_MAX / 2) {
    std::fclose(file);
    report_error(error_type::INCLUDE_FILE, "Out of memory while trying to allocate room for \"%s\".\n", shown);
    return FAILED;
  }
  const int32_t size = static_cast<int32_t>(file_size);

  file_registry.push_back(file_record{opened_name, next_file_id++, 0});
  file_record &record = file_registry.back();
  const std::string marker = build_start_marker(record.id, name_space);

  if (grow_buffer(&raw_buffer, &raw_capacity, static_cast<size_t>(size) + 1) == FAILED) {
    std::fclose(file);
    report_error(error_type::INCLUDE_FILE, "Out of memory while trying to allocate room for \"%s\".\n", shown);
    return FAILED;
  }
  size_t got = size > 0 ? std::fread(raw_buffer, 1, static_cast<size_t>(size), file) : 0;
  std::fclose(file);
  if (got != static_cast<size_t>(size)) {
    report_error(error_type::INCLUDE_FILE, "Could not read all %d bytes of \"%s\"!\n", size, shown);
    return FAILED;
  }
  record.checksum = crc32(reinterpret_cast<const unsigned char *>(raw_buffer), static_cast<size_t>(size));

  int32_t normalized_length = 0;
  if (source_text == nullptr) {
    // The main file: the text is made to its final size at once.
    size_t room = static_cast<size_t>(size) + marker.size() + END_MARKER_LENGTH + MAIN_TAIL_LINE_BREAKS + 1;
    char *text = static_cast<char *>(std::malloc(room));
    if (text == nullptr) {
      report_error(error_type::INCLUDE_FILE, "Out of memory while trying to allocate room for \"%s\".\n", shown);
      return FAILED;
    }
    std::memcpy(text, marker.data(), marker.size());
    char *body = text + marker.size();
    if (normalize_source(raw_buffer, raw_buffer + size, body, &normalized_length, shown) == FAILED) {
      std::free(text);
      return FAILED;
    }
    char *tail = body + normalized_length;
    std::memcpy(tail, END_MARKER, END_MARKER_LENGTH);
    tail += END_MARKER_LENGTH;
    std::memset(tail, '\n', MAIN_TAIL_LINE_BREAKS);
    tail += MAIN_TAIL_LINE_BREAKS;
    *tail = '\0';
    source_text = text;
    source_capacity = room;
    source_size = static_cast<int32_t>(tail - text);
    // The raw bytes are done with: an include reads into a buffer of its own size.
    std::free(raw_buffer);
    raw_buffer = nullptr;
    raw_capacity = 0;
    *inserted_size = source_size;
    return SUCCEEDED;
  }

  // An include: marker + text + end marker, spliced in at the cursor.
  size_t wanted = marker.size() + static_cast<size_t>(size) + END_MARKER_LENGTH;
  if (grow_buffer(&splice_buffer, &splice_capacity, wanted) == FAILED) {
    report_error(error_type::INCLUDE_FILE, "Out of memory while allocating new room for \"%s\".\n", shown);
    return FAILED;
  }
  std::memcpy(splice_buffer, marker.data(), marker.size());
  char *body = splice_buffer + marker.size();
  if (normalize_source(raw_buffer, raw_buffer + size, body, &normalized_length, shown) == FAILED)
    return FAILED;
  std::memcpy(body + normalized_length, END_MARKER, END_MARKER_LENGTH);
  const size_t piece_length = marker.size() + static_cast<size_t>(normalized_length) + END_MARKER_LENGTH;
  int32_t cursor = source_cursor < 0 ? 0 : (source_cursor > source_size ? source_size : source_cursor);

  // Text read once and never again (the files included before this one, at
  // the top level) takes the piece: a program of many includes then holds
  // about one file's text, not all of it.
  const int32_t reusable_start = source_text_kept_end;
  if (reuse_read_text && cursor - reusable_start > 0 && static_cast<size_t>(cursor - reusable_start) > piece_length) {
    const int32_t start = cursor - static_cast<int32_t>(piece_length);
    source_text[start - 1] = source_text[cursor - 1];
    std::memcpy(source_text + start, splice_buffer, piece_length);
    source_cursor = start;
    return SUCCEEDED;
  }

  if (static_cast<size_t>(source_size) + piece_length >= static_cast<size_t>(INT32_MAX)) {
    report_error(error_type::INCLUDE_FILE,
                 "Out of memory while trying to expand the project to incorporate file \"%s\".\n", shown);
    return FAILED;
  }
  // The text grows geometrically and only its unread tail moves, so an
  // include costs the size of the piece (and of the tail), not of the whole
  // program read so far.
  const size_t needed = static_cast<size_t>(source_size) + piece_length + 1;
  if (needed > source_capacity) {
    size_t grown = source_capacity * 2;
    if (grown < needed)
      grown = needed;
    char *text = static_cast<char *>(std::realloc(source_text, grown));
    if (text == nullptr) {
      report_error(error_type::INCLUDE_FILE,
                   "Out of memory while trying to expand the project to incorporate file \"%s\".\n", shown);
      return FAILED;
    }
    source_text = text;
    source_capacity = grown;
  }
  std::memmove(source_text + cursor + piece_length, source_text + cursor, static_cast<size_t>(source_size - cursor));
  std::memcpy(source_text + cursor, splice_buffer, piece_length);
  source_size += static_cast<int32_t>(piece_length);
  source_text[source_size] = '\0';
  if (source_text_kept_end > cursor)
    source_text_kept_end += static_cast<int32_t>(piece_length);
  *inserted_size = static_cast<int32_t>(piece_length);
  return SUCCEEDED;
}

const char *get_file_name(int32_t file_id) {
  // Ids are handed out in order from 1, so the id is normally the index + 1.
  if (file_id >= 1 && static_cast<size_t>(file_id) <= file_registry.size() &&
      file_registry[static_cast<size_t>(file_id) - 1].id == file_id)
    return file_registry[static_cast<size_t>(file_id) - 1].name.c_str();
  for (const file_record &record : file_registry)
    if (record.id == file_id)
      return record.name.c_str();
  return "GET_FILE_NAME: Internal error.";
}

void release_source_text() {
  std::free(source_text);
  source_text = nullptr;
  source_size = 0;
  source_capacity = 0;
  source_cursor = 0;
  source_text_kept_end = 0;
}

void free_source_tables() {
  std::free(source_text);
  source_text = nullptr;
  source_capacity = 0;
  source_size = 0;
  source_cursor = 0;
  source_text_kept_end = 0;
  std::free(raw_buffer);
  raw_buffer = nullptr;
  raw_capacity = 0;
  std::free(splice_buffer);
  splice_buffer = nullptr;
  splice_capacity = 0;
  file_registry.clear();
  file_registry.shrink_to_fit();
  next_file_id = 1;
  active_files.clear();
  active_files.shrink_to_fit();
  open_file_depth = 0;
  include_isolation_level = 0;
  at_line_start = 1;
  line_numbering_enabled = 1;
  incdir_directory.clear();
  latest_directory.clear();
  full_name.clear();
  full_name.shrink_to_fit();
  find_file_faked = 0;
  free_binary_files();
}
