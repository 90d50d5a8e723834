// touch_limit: the least work that touches every byte of a particle file,
// the bound that bench/run sets uvred's reading against: the file cut into
// as many equal shares as threads, each read by its own thread with
// positioned reads of 512 KiB blocks (as uvred's parallel reader reads),
// every line end found with memchr. No number is read; the count of lines
// keeps the work from being optimised away.
//
//   touch_limit FILE [THREADS]
//   touch_limit: lines=5209941 bytes=1000000141 threads=15
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t blockSize = std::size_t{1} << 19;

// The LFs in [from, to) of the file; false on a failed read.
bool countLines(int fd, int64_t from, int64_t to, int64_t& lines) {
  const std::unique_ptr<char[]> block(new char[blockSize]);
  for (int64_t at = from; at < to;) {
    const auto want = static_cast<std::size_t>(std::min<int64_t>(blockSize, to - at));
    const ssize_t got = pread(fd, block.get(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    const char* p = block.get();
    const char* const end = p + got;
    while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines;
      p = static_cast<const char*>(lf) + 1;
    }
    at += got;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: touch_limit FILE [THREADS]\n");
    return 2;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  const int threads = argc == 3      ? std::atoi(argv[2])
                      : hardware > 0 ? static_cast<int>(hardware)
                                     : 1;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0 || threads < 1) {
    std::fprintf(stderr, "touch_limit: %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  const int64_t size = lseek(fd, 0, SEEK_END);
  std::vector<int64_t> lines(static_cast<std::size_t>(threads), 0);
  std::vector<char> failed(static_cast<std::size_t>(threads), 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const int64_t from = size / threads * t;
    const int64_t to = t + 1 == threads ? size : size / threads * (t + 1);
    const auto i = static_cast<std::size_t>(t);
    pool.emplace_back([=, &lines, &failed] { failed[i] = !countLines(fd, from, to, lines[i]); });
  }
  int64_t total = 0;
  for (std::size_t t = 0; t < pool.size(); ++t) {
    pool[t].join();
    if (failed[t] != 0) {
      std::fprintf(stderr, "touch_limit: %s: a read failed\n", argv[1]);
      return 1;
    }
    total += lines[t];
  }
  std::printf("touch_limit: lines=%lld bytes=%lld threads=%d\n", static_cast<long long>(total),
              static_cast<long long>(size), threads);
  return 0;
}
