// What the fuzz targets share: the bytes of one input put behind a real
// LineSource through a memory file, so that the reader meets them exactly as
// it meets a file on disk, and a check that aborts the target (libFuzzer then
// keeps the input as a crash) when an invariant does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "base/fatal_error.h"
#include "input/line_source.h"

#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

// A memory file that is refilled for every input: creating one per input
// would cost more than most inputs take to read.
inline int memoryFile(const char* name) {
  const int fd = ::memfd_create(name, MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

inline void refill(int fd, const uint8_t* data, std::size_t size) {
  FUZZ_CHECK(::ftruncate(fd, 0) == 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(put > 0);
    done += static_cast<std::size_t>(put);
  }
  FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
}

// The whole content of a memory file written by the program.
inline std::string contentOf(int fd) {
  std::string bytes;
  char block[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, block, sizeof block, at);
    FUZZ_CHECK(got >= 0);
    if (got == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(got));
    at += got;
  }
}

// One LineSource for every input: openLineSource starts it afresh but keeps
// its block buffer's memory, which a new source would map and fault in page
// by page, a cost many times that of reading a small input.
inline LineSource& reusedSource() {
  static LineSource source;
  return source;
}

inline const char* const fuzzPath = "/fuzz/input";

// The kinds a free-form statement may raise over a memory file: a read of
// memory does not fail, so a read failure is a fault of the reader too.
inline bool isReadError(FailureKind kind) {
  return kind == FailureKind::EndOfFileDuringRead || kind == FailureKind::ValueSyntaxError ||
         kind == FailureKind::ValueConversionError;
}

// The reason of a reader's fault, whatever the input held: one line of
// printable characters, "line N, column C: <what>" with C from 1, or for the
// end of the input and a record's dose that cannot be, read by its
// statement, which have no column, "line N: <what>".
inline bool isReaderReason(FailureKind kind, const std::string& reason) {
  for (const char c : reason)
    if (c < 0x20 || c > 0x7e) return false;
  std::size_t at = 0;
  const auto number = [&](bool fromOne) {
    const std::size_t first = at;
    while (at < reason.size() && reason[at] >= '0' && reason[at] <= '9') ++at;
    return at > first && !(fromOne && reason[first] == '0');
  };
  if (reason.compare(0, 5, "line ") != 0) return false;
  at = 5;
  if (!number(false)) return false;
  // The input's end has no column, nor has a record's dose that cannot be
  // where its statement read it (a value conversion fault of the line).
  const bool column = reason.compare(at, 9, ", column ") == 0;
  if (kind != FailureKind::EndOfFileDuringRead && kind != FailureKind::ValueConversionError &&
      !column)
    return false;
  if (column) {
    at += 9;
    if (!number(true)) return false;
  }
  return reason.compare(at, 2, ": ") == 0 && reason.size() > at + 2;
}
