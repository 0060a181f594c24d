// Writing the internal data stream. Phase 1 appends commands here for every
// token that occupies address space; each command is written in place at the
// end of the last block (its op byte and its fields in the binary form of
// stream_format.h), in a new block when the last has no room for the longest
// form the command can take.
#include <cstring>

#include "backend.h"
#include "stream_format.h"

std::vector<stream_block> data_stream;  // written by phase 1 only; the later phases read it

namespace {

// Room for an op and four numbers.
constexpr size_t COMMAND_ROOM = 1 + 4 * STREAM_NUMBER_ROOM;

// The line of the last line mark written, which a mark of the next or the
// same line is kept relative to. Unknown after a rollback, raw bytes, and in
// a stream cleared or not yet begun.
int32_t last_line = 0;
bool last_line_known = false;

// A new block for a command of `need` bytes. Its bytes are left unwritten:
// pages not written cost nothing.
[[gnu::noinline]] char *start_block(size_t need) {
  if (data_stream.empty())
    last_line_known = false;
  const size_t room = need > STREAM_BLOCK_SIZE ? need : STREAM_BLOCK_SIZE;
  stream_block &block = data_stream.emplace_back();
  block.bytes.reset(new char[room]);
  block.room = room;
  return block.bytes.get();
}

// Where the next command goes, with room for `need` bytes in the same block;
// the command is written there and then kept by commit.
[[gnu::always_inline]] inline char *room_for(size_t need) {
  if (!data_stream.empty()) {
    stream_block &block = data_stream.back();
    if (block.room - block.used >= need)
      return block.bytes.get() + block.used;
  }
  return start_block(need);
}
[[gnu::always_inline]] inline void commit(const char *end) {
  stream_block &block = data_stream.back();
  block.used = static_cast<size_t>(end - block.bytes.get());
}

// A line mark: one byte for the next line or the same one again.
inline char *put_line_mark(char *out, int32_t line) {
  const int64_t step = int64_t{line} - last_line;
  if (last_line_known && (step == 0 || step == 1)) {
    *out++ = static_cast<char>(step == 1 ? STREAM_LINE_NEXT : STREAM_LINE_SAME);
  } else {
    *out++ = static_cast<char>(stream_op::LINE);
    out = put_stream_number(out, line);
  }
  last_line = line;
  last_line_known = true;
  return out;
}

// A name after the fields written up to `out`: its length, its characters and a NUL.
inline char *put_name(char *out, const char *name, size_t length) {
  out = put_stream_number(out, static_cast<int32_t>(length));
  std::memcpy(out, name, length);
  out[length] = 0;
  return out + length + 1;
}
// Room for a command's fields and a name of `length` characters.
inline size_t room_with_name(size_t length) { return COMMAND_ROOM + STREAM_NUMBER_ROOM + length + 1; }

}  // namespace

void stream_line_mark(int32_t line) { commit(put_line_mark(room_for(COMMAND_ROOM), line)); }

void release_data_stream() { std::vector<stream_block>().swap(data_stream); }

size_t stream_end() {
  if (data_stream.empty())
    return 0;
  return ((data_stream.size() - 1) << STREAM_BLOCK_SHIFT) | data_stream.back().used;
}

void stream_truncate(size_t place) {
  const size_t block = place >> STREAM_BLOCK_SHIFT;
  const size_t offset = place & ((size_t{1} << STREAM_BLOCK_SHIFT) - 1);
  if (block >= data_stream.size())
    return;
  data_stream.resize(block + 1);
  if (offset < data_stream.back().used)
    data_stream.back().used = offset;
  last_line_known = false;
}

std::string stream_bytes() {
  std::string bytes;
  for (const stream_block &block : data_stream)
    if (block.bytes != nullptr)
      bytes.append(block.bytes.get(), block.used);
  return bytes;
}

void stream_set_bytes(const std::string &bytes) {
  data_stream.clear();
  stream_append_bytes(bytes.data(), bytes.size());
}

void stream_append_bytes(const char *bytes, size_t length) {
  last_line_known = false;
  char *const out = room_for(length);
  std::memcpy(out, bytes, length);
  commit(out + length);
}

void stream_command(stream_op op, int32_t value) {
  char *const out = room_for(COMMAND_ROOM);
  if (op == stream_op::LINE) {
    commit(put_line_mark(out, value));
    return;
  }
  out[0] = static_cast<char>(op);
  // Line marks and most values take one or two bytes.
  const uint32_t z = stream_zigzag(value);
  if (z < 0x80) {
    out[1] = static_cast<char>(z);
    commit(out + 2);
    return;
  }
  if (z < 0x4000) {
    out[1] = static_cast<char>(z | 0x80);
    out[2] = static_cast<char>(z >> 7);
    commit(out + 3);
    return;
  }
  commit(put_stream_number(out + 1, value));
}

void stream_command_text(stream_op op, const char *text) {
  const size_t length = strlen(text);
  char *const out = room_for(room_with_name(length));
  out[0] = static_cast<char>(op);
  commit(put_name(out + 1, text, length));
}

void stream_command_bare(stream_op op) {
  char *const out = room_for(1);
  out[0] = static_cast<char>(op);
  commit(out + 1);
}

void stream_command2(stream_op op, int32_t first, int32_t second) {
  char *out = room_for(COMMAND_ROOM);
  *out++ = static_cast<char>(op);
  out = put_stream_number(out, first);
  commit(put_stream_number(out, second));
}

void stream_command_pair(stream_op first_op, int32_t first, stream_op second_op, int32_t second) {
  char *out = room_for(COMMAND_ROOM);
  if (first_op == stream_op::LINE) {
    out = put_line_mark(out, first);
  } else {
    *out++ = static_cast<char>(first_op);
    out = put_stream_number(out, first);
  }
  *out++ = static_cast<char>(second_op);
  commit(put_stream_number(out, second));
}

void stream_command4(stream_op op, int32_t first, int32_t second, int32_t third, int32_t fourth) {
  char *out = room_for(COMMAND_ROOM);
  *out++ = static_cast<char>(op);
  for (int32_t value : {first, second, third, fourth})
    out = put_stream_number(out, value);
  commit(out);
}

void stream_command_int_text(stream_op op, int32_t value, const char *text) {
  const size_t length = strlen(text);
  char *out = room_for(room_with_name(length));
  *out++ = static_cast<char>(op);
  out = put_stream_number(out, value);
  commit(put_name(out, text, length));
}

void stream_command_text_pair(stream_op op, const char *prefix, const char *name) {
  const size_t prefix_length = strlen(prefix);
  const size_t name_length = strlen(name);
  char *out = room_for(room_with_name(prefix_length + name_length));
  *out++ = static_cast<char>(op);
  out = put_stream_number(out, static_cast<int32_t>(prefix_length + name_length));
  std::memcpy(out, prefix, prefix_length);
  std::memcpy(out + prefix_length, name, name_length);
  out[prefix_length + name_length] = 0;
  commit(out + prefix_length + name_length + 1);
}

void stream_bits(int32_t width, bits_op kind, int32_t value) {
  char *out = room_for(COMMAND_ROOM);
  *out++ = static_cast<char>(stream_op::BITS);
  out = put_stream_number(out, width);
  *out++ = static_cast<char>(kind);
  commit(put_stream_number(out, value));
}

void stream_bits_label(int32_t width, const char *name) {
  const size_t length = strlen(name);
  char *out = room_for(room_with_name(length));
  *out++ = static_cast<char>(stream_op::BITS);
  out = put_stream_number(out, width);
  *out++ = static_cast<char>(bits_op::LABEL);
  commit(put_name(out, name, length));
}
