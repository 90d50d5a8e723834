// Inputs for the reader's tests: bytes written to a file in a folder of the
// test's own (removed afterwards) and opened as a LineSource, or written to a
// pipe and read one byte at a time, as standard input is.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "input/free_form_reader.h"
#include "input/line_source.h"
#include "temporary_folder.h"

class TemporaryInput {
 public:
  explicit TemporaryInput(const std::string& bytes) : path_(folder_.file("input.txt")) {
    writeFile(path_, bytes);
    openLineSource(source, ::open(path_.c_str(), O_RDONLY), path_, false);
    reader.source = &source;
  }
  ~TemporaryInput() {
    if (source.fd >= 0) ::close(source.fd);
  }
  TemporaryInput(const TemporaryInput&) = delete;
  TemporaryInput& operator=(const TemporaryInput&) = delete;

  const std::string& path() const { return path_; }

  static void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote <= 0) return;
      done += static_cast<std::size_t>(wrote);
    }
  }

  LineSource source;
  FreeFormReader reader;

 private:
  TemporaryFolder folder_;
  std::string path_;
};

// A pipe holding bytes (at most the pipe's capacity), its writing end closed,
// read byte at a time like standard input that is not a terminal.
class PipedInput {
 public:
  explicit PipedInput(const std::string& bytes) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    TemporaryInput::writeAll(ends[1], bytes);
    ::close(ends[1]);
    openLineSource(source, ends[0], "the console", true);
    reader.source = &source;
  }
  ~PipedInput() {
    if (source.fd >= 0) ::close(source.fd);
  }
  PipedInput(const PipedInput&) = delete;
  PipedInput& operator=(const PipedInput&) = delete;

  // What the source left in the pipe.
  std::string rest() {
    std::string left;
    char chunk[256];
    for (ssize_t got; (got = ::read(source.fd, chunk, sizeof chunk)) > 0;)
      left.append(chunk, static_cast<std::size_t>(got));
    return left;
  }

  LineSource source;
  FreeFormReader reader;
};
