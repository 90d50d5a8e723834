// Renders every one of the 2^32 single-precision bit patterns through the two
// real fields the program uses, formatExponent(x, 12, 4) and
// formatFixed(x, 6, 3), and compares each field with an independent reference
// built from the C library's printf ("%.4E" and "%.3f" on the exactly
// converted double, which glibc rounds from the exact binary value with ties to
// even), reshaped into the field: right-justified, asterisks when too long, no
// minus sign on a zero result. Non-finite values get the special fields of the
// exponent form and asterisks in the fixed form.
//
// Usage: check_formatters. Prints the number of values checked, the number of
// mismatches with the first few, and the wall time; exits with 1 on any
// mismatch. Uses every core.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "output/field_formatter.h"

#include "printf_reference.h"

namespace {

constexpr uint64_t patternCount = uint64_t{1} << 32;
constexpr uint64_t chunkSize = uint64_t{1} << 20;
constexpr std::size_t mismatchesShown = 10;

struct Mismatch {
  uint32_t bits;
  std::string exponent, exponentReference, fixed, fixedReference;
};

struct Tally {
  uint64_t checked = 0;
  uint64_t mismatches = 0;
  std::vector<Mismatch> first;  // the lowest bit patterns of this thread's mismatches
};

void checkChunks(std::atomic<uint64_t>& nextChunk, Tally& tally) {
  for (;;) {
    const uint64_t begin = nextChunk.fetch_add(1) * chunkSize;
    if (begin >= patternCount) return;
    for (uint64_t pattern = begin; pattern < begin + chunkSize; ++pattern) {
      const auto bits = static_cast<uint32_t>(pattern);
      float x;
      std::memcpy(&x, &bits, sizeof x);
      const std::string exponent = formatExponent(x, 12, 4);
      const std::string fixed = formatFixed(x, 6, 3);
      const std::string exponentReference = printfExponent(x);
      const std::string fixedReference = printfFixed(x);
      ++tally.checked;
      if (exponent == exponentReference && fixed == fixedReference) continue;
      ++tally.mismatches;
      // Chunks arrive in increasing order, so the first ones kept are the lowest.
      if (tally.first.size() < mismatchesShown) {
        tally.first.push_back({bits, exponent, exponentReference, fixed, fixedReference});
      }
    }
  }
}

}  // namespace

int main() {
  const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
  const auto start = std::chrono::steady_clock::now();

  std::atomic<uint64_t> nextChunk{0};
  std::vector<Tally> tallies(threadCount);
  std::vector<std::thread> threads;
  threads.reserve(threadCount);
  for (Tally& tally : tallies)
    threads.emplace_back(checkChunks, std::ref(nextChunk), std::ref(tally));
  for (std::thread& thread : threads) thread.join();

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  uint64_t checked = 0;
  uint64_t mismatches = 0;
  std::vector<Mismatch> first;
  for (const Tally& tally : tallies) {
    checked += tally.checked;
    mismatches += tally.mismatches;
    first.insert(first.end(), tally.first.begin(), tally.first.end());
  }
  std::sort(first.begin(), first.end(),
            [](const Mismatch& a, const Mismatch& b) { return a.bits < b.bits; });
  if (first.size() > mismatchesShown) first.resize(mismatchesShown);

  std::printf("checked %llu values (formatExponent 12.4 and formatFixed 6.3 against printf)\n",
              static_cast<unsigned long long>(checked));
  std::printf("mismatches: %llu\n", static_cast<unsigned long long>(mismatches));
  for (const Mismatch& m : first) {
    std::printf("  0x%08x  exponent \"%s\" printf \"%s\"  fixed \"%s\" printf \"%s\"\n", m.bits,
                m.exponent.c_str(), m.exponentReference.c_str(), m.fixed.c_str(),
                m.fixedReference.c_str());
  }
  std::printf("%u threads, %.1f s wall time\n", threadCount, elapsed.count());
  if (checked != patternCount) {
    std::printf("error: expected %llu values\n", static_cast<unsigned long long>(patternCount));
    return 1;
  }
  return mismatches == 0 ? 0 : 1;
}
