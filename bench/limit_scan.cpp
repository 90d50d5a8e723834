// limit_scan: the least work that any reader of a particle file must do, as
// the baseline that bench/run sets uvred's reading against. It reads the file
// in 4 MiB blocks with read(2), skips the two header lines, and on every
// record line converts the 14 numbers after the two-character lead with
// std::from_chars into float and sums the 14th, the dose, in double. None of
// the free-form reader's rules apply (no commas, null values, repeat counts,
// quoting or continuation lines): numbers are separated by blanks or tabs and
// a record is one line. Printing the count and the sum keeps the work from
// being optimised away.
//
//   limit_scan FILE
//   limit_scan: records=5209939 dose_sum=1324203461.6 bytes=1000000138
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t blockSize = std::size_t{4} << 20;
constexpr int numbersPerRecord = 14;

struct Scan {
  long long lines = 0;
  long long records = 0;
  double doseSum = 0.0;
  unsigned long long bytes = 0;
};

[[noreturn]] void failRecord(const Scan& scan) {
  std::fprintf(stderr, "limit_scan: line %lld is not a record of 14 numbers\n", scan.lines);
  std::exit(1);
}

// One line without its LF.
void scanLine(Scan& scan, const char* p, const char* end) {
  ++scan.lines;
  if (scan.lines <= 2) return;
  if (end - p < 2) failRecord(scan);
  p += 2;
  float value = 0.0f;
  for (int i = 0; i < numbersPerRecord; ++i) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const std::from_chars_result result = std::from_chars(p, end, value);
    if (result.ec != std::errc()) failRecord(scan);
    p = result.ptr;
  }
  scan.doseSum += value;
  ++scan.records;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: limit_scan FILE\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::fprintf(stderr, "limit_scan: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  // The unfinished line of one block moves to the front before the next read.
  std::vector<char> buffer(2 * blockSize);
  std::size_t kept = 0;
  Scan scan;
  for (;;) {
    if (buffer.size() - kept < blockSize) buffer.resize(kept + blockSize);
    const ssize_t got = read(fd, buffer.data() + kept, blockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "limit_scan: %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    if (got == 0) break;
    scan.bytes += static_cast<unsigned long long>(got);
    const char* p = buffer.data();
    const char* const end = p + kept + static_cast<std::size_t>(got);
    for (;;) {
      const char* lf =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (lf == nullptr) break;
      scanLine(scan, p, lf);
      p = lf + 1;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
  if (kept != 0) scanLine(scan, buffer.data(), buffer.data() + kept);
  close(fd);
  std::printf("limit_scan: records=%lld dose_sum=%.17g bytes=%llu\n", scan.records, scan.doseSum,
              scan.bytes);
  return 0;
}
