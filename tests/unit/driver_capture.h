// Test helpers for the driver's unit tests: capture what the assembler
// writes to standard output or standard error, and feed standard input.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

// Redirects one of the standard streams (1 or 2) into a temporary file
// while it lives; text() restores the stream and returns what was written.
class captured_stream {
 public:
  explicit captured_stream(int fd) : fd_(fd), stream_(fd == 1 ? stdout : stderr) {
    fflush(stream_);
    file_ = tmpfile();
    saved_ = dup(fd_);
    dup2(fileno(file_), fd_);
  }
  ~captured_stream() {
    restore();
    if (file_ != nullptr)
      fclose(file_);
  }
  std::string text() {
    restore();
    std::string result;
    rewind(file_);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), file_)) > 0)
      result.append(chunk, n);
    return result;
  }

 private:
  void restore() {
    if (saved_ < 0)
      return;
    fflush(stream_);
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
  }
  int fd_;
  FILE *stream_;
  FILE *file_ = nullptr;
  int saved_ = -1;
};

// Replaces standard input with the given text while it lives.
class fed_stdin {
 public:
  explicit fed_stdin(const std::string &text) {
    // Unbuffered, so that a read takes exactly what it asks for and nothing
    // of the fed text stays behind in stdin's buffer.
    setvbuf(stdin, nullptr, _IONBF, 0);
    file_ = tmpfile();
    fwrite(text.data(), 1, text.size(), file_);
    rewind(file_);
    saved_ = dup(0);
    dup2(fileno(file_), 0);
    clearerr(stdin);
  }
  ~fed_stdin() {
    dup2(saved_, 0);
    close(saved_);
    clearerr(stdin);
    fclose(file_);
  }
  // How much of the fed text has been read.
  long consumed() const { return lseek(0, 0, SEEK_CUR); }

 private:
  FILE *file_ = nullptr;
  int saved_ = -1;
};
