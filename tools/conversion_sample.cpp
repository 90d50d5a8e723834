// conversion_sample: sets the conversion to float against the division it
// replaced (tests/support/division_conversion.h) on a seeded sample of
// numbers of 6 to 9 significant digits, far more than the tests can run.
// Each is written as particle files write them, d.dddddddde-XX with a sign
// now and then, its first digit at 10^-46 to 10^38; every thread draws its
// own sequence from the seed and its number.
//
//   conversion_sample [COUNT [SEED [THREADS]]]
//   conversion_sample: 1000000000 compared, 0 different, seed 1, 8 threads
//
// Exit status 1 when any differs; the first few are printed.
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "division_conversion.h"
#include "input/number_token.h"

namespace {

constexpr int smallestLeading = -46;
constexpr int largestLeading = 38;

// Writes [-]d.ddd...e±XX with `digits` significant digits and a final LF.
std::size_t writeNumber(char* text, uint64_t mantissa, int digits, int leading, bool negative) {
  char digitText[20];
  for (int i = digits - 1; i >= 0; --i, mantissa /= 10)
    digitText[i] = static_cast<char>('0' + mantissa % 10);
  char* p = text;
  if (negative) *p++ = '-';
  *p++ = digitText[0];
  *p++ = '.';
  for (int i = 1; i < digits; ++i) *p++ = digitText[i];
  *p++ = 'e';
  *p++ = leading < 0 ? '-' : '+';
  const int magnitude = leading < 0 ? -leading : leading;
  *p++ = static_cast<char>('0' + magnitude / 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  *p++ = '\n';
  return static_cast<std::size_t>(p - text);
}

struct Tally {
  std::atomic<int64_t> compared{0};
  std::atomic<int64_t> different{0};
};

void sample(uint64_t seed, int thread, int64_t count, Tally& tally) {
  std::mt19937_64 random(seed * 1000003 + static_cast<uint64_t>(thread));
  constexpr uint64_t lowest[] = {0, 1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  char text[40];
  int64_t different = 0;
  for (int64_t i = 0; i < count; ++i) {
    const uint64_t draw = random();
    const int digits = 6 + static_cast<int>(draw % 4);
    const uint64_t first = lowest[digits];
    const uint64_t mantissa = first + (draw >> 8) % (9 * first);
    const int leading =
        smallestLeading + static_cast<int>((draw >> 40) % (largestLeading - smallestLeading + 1));
    writeNumber(text, mantissa, digits, leading, (draw >> 60) == 0);
    const NumberToken token = scanNumberToken(text);
    float expected = 0.0f, got = 0.0f;
    const TokenFault expectedFault = floatByDivision(token, expected);
    const TokenFault gotFault = toFloat(token, got);
    uint32_t expectedBits, gotBits;
    std::memcpy(&expectedBits, &expected, sizeof expectedBits);
    std::memcpy(&gotBits, &got, sizeof gotBits);
    if (gotFault != expectedFault ||
        (expectedFault == TokenFault::None && gotBits != expectedBits)) {
      if (++different <= 5)
        std::fprintf(stderr, "conversion_sample: %.*s got %a, by division %a\n",
                     static_cast<int>(std::strlen(text) - 1), text, static_cast<double>(got),
                     static_cast<double>(expected));
    }
  }
  tally.compared += count;
  tally.different += different;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t count = argc > 1 ? std::strtoll(argv[1], nullptr, 10) : 1000000000;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const unsigned hardware = std::thread::hardware_concurrency();
  const int threads = argc > 3 ? std::atoi(argv[3]) : hardware > 0 ? static_cast<int>(hardware) : 1;
  if (count < 0 || threads < 1) {
    std::fprintf(stderr, "usage: conversion_sample [COUNT [SEED [THREADS]]]\n");
    return 2;
  }
  Tally tally;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const int64_t share = count / threads + (t < count % threads ? 1 : 0);
    pool.emplace_back(sample, seed, t, share, std::ref(tally));
  }
  for (std::thread& thread : pool) thread.join();
  std::printf("conversion_sample: %" PRId64 " compared, %" PRId64 " different, seed %" PRIu64
              ", %d threads\n",
              tally.compared.load(), tally.different.load(), seed, threads);
  return tally.different.load() == 0 ? 0 : 1;
}
