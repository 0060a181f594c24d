// The encodings of object and library files, and the step that puts a
// finished file in place. A file goes to a temporary beside its name (in
// pieces as it is built) and is renamed into place when it is whole, so that
// a failure part way never leaves a partly written output behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"
#include "driver.h"

void put_byte(output_bytes &out, int32_t value) { out.push_back(static_cast<uint8_t>(value & 0xFF)); }

void put_int32(output_bytes &out, int32_t value) {
  // One growth check for the four bytes, not one per byte.
  uint32_t bits = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
  out.append(bytes, 4);
}

void put_double(output_bytes &out, double value) {
  uint64_t bits;
  static_assert(sizeof(bits) == sizeof(value));
  memcpy(&bits, &value, sizeof(bits));
  uint8_t bytes[8];
  for (int i = 0; i < 8; i++)
    bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
  out.append(bytes, 8);
}

void put_text(output_bytes &out, const char *text) {
  out.append(reinterpret_cast<const uint8_t *>(text), strlen(text));
}

void put_string(output_bytes &out, const char *text) {
  put_text(out, text);
  out.push_back(0);
}

namespace {

std::string directory_of(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

// The permissions a plain create would give: those of the file being
// replaced, or the usual ones under the current umask.
mode_t replacement_mode(const std::string &path) {
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
    return existing.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool write_all(int fd, const uint8_t *bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The file that a name finally stands for: a symbolic link is followed (to
// a target that need not exist yet), so that replacing the file keeps the
// link. A chain longer than the system would follow is left as it is.
std::string follow_links(const std::string &path) {
  std::string current = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return current;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t length = readlink(current.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
      return current;
    target.resize(static_cast<size_t>(length));
    current = target[0] == '/' ? target : directory_of(current) + "/" + target;
  }
  return path;
}

// A FIFO, a device or anything else that is not a regular file is written
// to as it is: renaming over it would replace the node itself.
int write_in_place(const std::string &path, const std::string &shown, const std::vector<uint8_t> &bytes) {
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) {
    console_print(0, "INTERNAL_PHASE_2: Error opening file \"%s\" for writing.\n", shown.c_str());
    return FAILED;
  }
  bool written = write_all(fd, bytes.data(), bytes.size());
  written = close(fd) == 0 && written;
  if (!written) {
    console_print(0, "INTERNAL_PHASE_2: Error writing file \"%s\".\n", shown.c_str());
    return FAILED;
  }
  return SUCCEEDED;
}

// The temporary sits in the target's own directory, so that the final
// rename never crosses file systems; its name is short, so that it fits
// wherever the output's own name fits. False when it cannot be made.
bool make_temporary(const std::string &target, std::string *temporary, int *fd) {
  *temporary = directory_of(target) + "/.zeb-XXXXXX";
  *fd = mkstemp(temporary->data());
  if (*fd < 0) {
    temporary->clear();
    return false;
  }
  set_output_temporary(temporary->c_str());
  return true;
}

// The last bytes go to the temporary (unless an earlier write failed:
// written false), which then takes the target's place, or goes when it is
// not whole or cannot be renamed.
int finish_temporary(const std::string &path, const std::string &temporary, const std::string &target, int fd,
                     const std::vector<uint8_t> &bytes, bool written) {
  written = written && write_all(fd, bytes.data(), bytes.size());
  written = fchmod(fd, replacement_mode(target)) == 0 && written;
  written = close(fd) == 0 && written;
  if (!written) {
    unlink(temporary.c_str());
    set_output_temporary(nullptr);
    console_print(0, "INTERNAL_PHASE_2: Error writing file \"%s\".\n", path.c_str());
    return FAILED;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    set_output_temporary(nullptr);
    console_print(0, "INTERNAL_PHASE_2: Error opening file \"%s\" for writing.\n", path.c_str());
    return FAILED;
  }
  set_output_temporary(nullptr);
  return SUCCEEDED;
}

}  // namespace

output_bytes::~output_bytes() {
  if (fd >= 0)
    close(fd);
  if (!temporary.empty()) {
    unlink(temporary.c_str());
    set_output_temporary(nullptr);
  }
}

void output_bytes::append(const uint8_t *data, size_t size) {
  if (spill && bytes.size() + size >= SPILL_SIZE) {
    if (size >= SPILL_SIZE) {
      // A large piece (a section image) goes out from where it is.
      spill_bytes(data, size);
      return;
    }
    bytes.insert(bytes.end(), data, data + size);
    spill_bytes(nullptr, 0);
    return;
  }
  bytes.insert(bytes.end(), data, data + size);
}

// A temporary that cannot be made keeps the whole file in memory: the commit
// then tries again and reports what it finds. After a failed write the
// bytes are dropped; the commit reports the failure.
void output_bytes::spill_bytes(const uint8_t *data, size_t size) {
  if (fd < 0 && !make_temporary(target, &temporary, &fd)) {
    spill = false;
    if (size > 0)
      bytes.insert(bytes.end(), data, data + size);
    return;
  }
  if (!write_failed)
    write_failed = !write_all(fd, bytes.data(), bytes.size()) || !write_all(fd, data, size);
  bytes.clear();
}

// A FIFO, a device or anything else that is not a regular file (nor a
// directory, which the rename refuses) is written in place at the commit,
// never in pieces.
void start_output_file(output_bytes &out, const std::string &path) {
  out.target = follow_links(path);
  struct stat existing;
  out.spill = !(stat(out.target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode));
}

int commit_output_file(const std::string &path, output_bytes &out) {
  if (out.fd >= 0) {
    const int fd = out.fd;
    out.fd = -1;
    const std::string temporary = out.temporary;
    out.temporary.clear();
    return finish_temporary(path, temporary, out.target, fd, out.bytes, !out.write_failed);
  }
  const std::string target = follow_links(path);
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
    return write_in_place(target, path, out.bytes);
  std::string temporary;
  int fd = -1;
  if (!make_temporary(target, &temporary, &fd)) {
    console_print(0, "INTERNAL_PHASE_2: Error opening file \"%s\" for writing.\n", path.c_str());
    return FAILED;
  }
  return finish_temporary(path, temporary, target, fd, out.bytes, true);
}
