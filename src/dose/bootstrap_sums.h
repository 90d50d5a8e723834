// The sums a group of a bootstrap's replicates draw from one realization:
// at step i, replicate j of the group draws particle
// below(number(key_j, i), n) of the realization's n (counter_random.h) and
// adds its surviving fraction, and with weights its weight and weighted
// fraction, to sums of its own, step after step. The draws are integers
// and the sums run in the same order on every path, so the 256-bit path
// (eight replicates a register, bootstrap_sums_avx2.cpp) and the scalar one
// give the same bits, and so does every machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"
#include "dose/counter_random.h"

namespace bootstrapSums {

// Replicates drawn side by side: two 256-bit registers of eight on the
// vector path, so that the processor mixes one register's numbers while
// the other's fractions are on their way from the cache (5% fewer cycles a
// draw than one register at 50,000 particles).
inline constexpr std::size_t group = 16;

// Up to this many particles a 32-bit number draws one; a larger realization
// draws from two (counters 2i and 2i + 1, as one 64-bit number), so that no
// particle's chance is off by more than 2^-8 of it.
inline constexpr uint32_t mostFor32Bits = uint32_t{1} << 24;

// The replicates' streams, split into the halves the 32-bit arithmetic
// takes.
struct Keys {
  uint32_t low[group];
  uint32_t high[group];
};

inline uint64_t keyOf(const Keys& keys, std::size_t j) {
  return uint64_t{keys.low[j]} | (uint64_t{keys.high[j]} << 32);
}

// The particle a replicate draws at `step` from n, with 32 bits and with
// 64 (from 2^24 particles on).
inline uint32_t narrowDraw(uint64_t key, uint32_t step, uint32_t n) {
  return counterRandom::below(counterRandom::number(key, step), n);
}
inline uint32_t wideDraw(uint64_t key, uint32_t step, uint32_t n) {
  const uint32_t counter = 2 * step;
  const uint64_t random = (uint64_t{counterRandom::number(key, counter)} << 32) |
                          counterRandom::number(key, counter + 1);
  return static_cast<uint32_t>(counterRandom::below(random, uint64_t{n}));
}

struct Realization {
  uint32_t count = 0;                // n, 1 or more
  const float* fractions = nullptr;  // each particle's surviving fraction
  const float* weights = nullptr;    // nullptr: each weighs 1
};

// A float sum of the fractions unweighted; with weights, double sums of
// weight times fraction (each product exact) and of the weights.
struct Sums {
  float fractions[group];
  double weighted[group];
  double weights[group];
};

using Summing = Sums (*)(const Keys& keys, const Realization& realization);

Sums sumScalar(const Keys& keys, const Realization& realization);
Sums sumAvx2(const Keys& keys, const Realization& realization);
Sums sumWide(const Keys& keys, const Realization& realization);

// The path for a realization of n particles on this processor
// (vectorLevel()): the 256-bit one where there is AVX2 and 32 bits serve.
Summing summingFor(uint32_t n, VectorLevel level);

}  // namespace bootstrapSums
