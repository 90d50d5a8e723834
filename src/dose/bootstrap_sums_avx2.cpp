// The 256-bit sums, in a file of its own built for a processor that has
// AVX2, called only where vectorLevel() finds one: eight replicates'
// numbers at once in each register, each lane the scalar path's arithmetic
// on 32 bits, the drawn fractions gathered and added lane by lane in the
// scalar path's order. No fused multiply-add: a weighted fraction is the product of two
// floats, exact in a double, then added.
#include <immintrin.h>

#include <cstddef>

#include "dose/bootstrap_sums.h"

namespace bootstrapSums {

namespace {

// A register's eight replicates at one step: the key's low halves plus the
// step's Weyl term, carried from step to step by one addition (cheaper than
// multiplying the step out and spreading it over the lanes each time).
struct Lanes {
  __m256i weyl;
  __m256i high;
};

Lanes lanesOf(const Keys& keys, std::size_t first) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys.low + first)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys.high + first))};
}

void nextStep(Lanes& steps) {
  steps.weyl =
      _mm256_add_epi32(steps.weyl, _mm256_set1_epi32(static_cast<int>(counterRandom::golden32)));
}

// The eight particles the lanes draw at their step.
inline __m256i drawn(const Lanes& steps, __m256i count) {
  const __m256i first = _mm256_set1_epi32(static_cast<int>(0x85ebca6bu));
  const __m256i second = _mm256_set1_epi32(static_cast<int>(0xc2b2ae35u));
  __m256i x = _mm256_xor_si256(steps.weyl, steps.high);
  x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
  x = _mm256_mullo_epi32(x, first);
  x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 13));
  x = _mm256_mullo_epi32(x, second);
  // The high halves of the 64-bit products x * n: the even lanes' shifted
  // down, the odd lanes' where they stand.
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, count), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), count);
  return _mm256_blend_epi32(even, odd, 0xaa);
}

constexpr std::size_t lanes = 8;

}  // namespace

Sums sumAvx2(const Keys& keys, const Realization& realization) {
  static_assert(group == 2 * lanes, "two 256-bit registers a step");
  Lanes first = lanesOf(keys, 0);
  Lanes second = lanesOf(keys, lanes);
  const uint32_t n = realization.count;
  const __m256i count = _mm256_set1_epi64x(static_cast<long long>(n));
  const float* const fractions = realization.fractions;
  Sums sums{};
  if (realization.weights == nullptr) {
    // Both registers in one loop: each sum is still its own replicate's
    // draws in step order.
    __m256 total[2] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
    for (uint32_t step = 0; step < n; ++step) {
      total[0] = _mm256_add_ps(total[0], _mm256_i32gather_ps(fractions, drawn(first, count), 4));
      total[1] = _mm256_add_ps(total[1], _mm256_i32gather_ps(fractions, drawn(second, count), 4));
      nextStep(first);
      nextStep(second);
    }
    _mm256_storeu_ps(sums.fractions, total[0]);
    _mm256_storeu_ps(sums.fractions + lanes, total[1]);
    return sums;
  }
  // Weighted, a register at a time: eight double sums each are all the
  // registers there are.
  for (std::size_t part = 0; part < group / lanes; ++part) {
    Lanes steps = part == 0 ? first : second;
    __m256d weighted[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
    __m256d weights[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
    for (uint32_t step = 0; step < n; ++step) {
      const __m256i p = drawn(steps, count);
      nextStep(steps);
      const __m256 fraction = _mm256_i32gather_ps(fractions, p, 4);
      const __m256 weight = _mm256_i32gather_ps(realization.weights, p, 4);
      for (int half = 0; half < 2; ++half) {
        const __m256d w = _mm256_cvtps_pd(half == 0 ? _mm256_castps256_ps128(weight)
                                                    : _mm256_extractf128_ps(weight, 1));
        const __m256d f = _mm256_cvtps_pd(half == 0 ? _mm256_castps256_ps128(fraction)
                                                    : _mm256_extractf128_ps(fraction, 1));
        weighted[half] = _mm256_add_pd(weighted[half], _mm256_mul_pd(w, f));
        weights[half] = _mm256_add_pd(weights[half], w);
      }
    }
    for (int half = 0; half < 2; ++half) {
      const std::size_t at = part * lanes + std::size_t{4} * static_cast<std::size_t>(half);
      _mm256_storeu_pd(sums.weighted + at, weighted[half]);
      _mm256_storeu_pd(sums.weights + at, weights[half]);
    }
  }
  return sums;
}

}  // namespace bootstrapSums
