// Inputs on which the fuzz targets in fuzz/ found faults, one test for each
// fault, named after it. Several faults were undefined behaviour that only a
// sanitizer shows, so these tests earn their keep in the asan preset; each
// also checks what the input must give.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "input/line_source.h"
#include "particles/plain_record.h"

namespace {

// The bytes behind a descriptor, as the fuzz targets give them.
struct MemoryFile {
  int fd = -1;
  explicit MemoryFile(const std::string& bytes) : fd(::memfd_create("finding", MFD_CLOEXEC)) {
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(fd, 0, SEEK_SET);
  }
  ~MemoryFile() { ::close(fd); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
};

std::string currentLine(const LineSource& source) {
  return std::string(source.line, source.lineLength);
}

// A fresh source has no buffer yet, and its first search for a line end
// passed the empty buffer's null pointer to memchr, which is undefined even
// for a length of 0. Every input met it; the sanitizers stopped at once.
TEST(FuzzFindings, FirstSearchOfAFreshSourcePassesNoNullPointer) {
  for (const bool byteAtATime : {false, true}) {
    SCOPED_TRACE(byteAtATime ? "one byte at a time" : "in blocks");
    MemoryFile file("F\n");
    LineSource source;
    openLineSource(source, file.fd, "memory", byteAtATime);
    ASSERT_TRUE(nextLine(source));
    EXPECT_EQ(currentLine(source), "F");
    EXPECT_FALSE(nextLine(source));
  }
}

// The solver's number form summed its exponent's digits before it counted
// them, in a signed integer that a long run of digits overflowed: undefined,
// and the particle fuzzer's first input with one met it. Such a token is no
// token of that form; the general scan reads it, as a value far below the
// smallest subnormal float: zero.
TEST(FuzzFindings, SolverNumberCountsItsExponentDigitsBeforeSummingThem) {
  const std::string text = "1.0e-" + std::string(25, '2') + " ";
  NumberToken token;
  EXPECT_FALSE(plainRecord::scanSolverNumber(text.c_str(), text.c_str() + text.size(), token));
  const std::string line = "((1 2 3 4 5 6 7 8 9 10 11 12 13 " + text + "x name\n";
  PlainRecord record;
  ASSERT_TRUE(readPlainRecord(line.data(), line.size() - 1, record));
  EXPECT_EQ(record.dose, 0x0p+0f);
  EXPECT_FALSE(std::signbit(record.dose));
}

}  // namespace
