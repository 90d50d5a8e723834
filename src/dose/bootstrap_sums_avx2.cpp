// The 256-bit sums, in a file of its own built for a processor that has
// AVX2, called only where vectorLevel() finds one: the eight replicates'
// numbers at once, each lane the scalar path's arithmetic on 32 bits, the
// drawn fractions gathered and added lane by lane in the scalar path's
// order. No fused multiply-add: a weighted fraction is the product of two
// floats, exact in a double, then added.
#include <immintrin.h>

#include <cstddef>

#include "dose/bootstrap_sums.h"

namespace bootstrapSums {

namespace {

// The eight particles drawn at `step`.
inline __m256i drawn(__m256i low, __m256i high, uint32_t step, __m256i count) {
  const __m256i first = _mm256_set1_epi32(static_cast<int>(0x85ebca6bu));
  const __m256i second = _mm256_set1_epi32(static_cast<int>(0xc2b2ae35u));
  const uint32_t weyl = step * counterRandom::golden32;
  __m256i x =
      _mm256_xor_si256(_mm256_add_epi32(low, _mm256_set1_epi32(static_cast<int>(weyl))), high);
  x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
  x = _mm256_mullo_epi32(x, first);
  x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 13));
  x = _mm256_mullo_epi32(x, second);
  x = _mm256_xor_si256(x, _mm256_srli_epi32(x, 16));
  // The high halves of the 64-bit products x * n: the even lanes' shifted
  // down, the odd lanes' where they stand.
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, count), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(x, 32), count);
  return _mm256_blend_epi32(even, odd, 0xaa);
}

}  // namespace

Sums sumAvx2(const Keys& keys, const Realization& realization) {
  static_assert(group == 8, "one 256-bit register a step");
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys.low));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys.high));
  const uint32_t n = realization.count;
  const __m256i count = _mm256_set1_epi64x(static_cast<long long>(n));
  Sums sums{};
  if (realization.weights == nullptr) {
    __m256 total = _mm256_setzero_ps();
    for (uint32_t step = 0; step < n; ++step)
      total = _mm256_add_ps(
          total, _mm256_i32gather_ps(realization.fractions, drawn(low, high, step, count), 4));
    _mm256_storeu_ps(sums.fractions, total);
    return sums;
  }
  __m256d weighted[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
  __m256d weights[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
  for (uint32_t step = 0; step < n; ++step) {
    const __m256i p = drawn(low, high, step, count);
    const __m256 fraction = _mm256_i32gather_ps(realization.fractions, p, 4);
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
    _mm256_storeu_pd(sums.weighted + std::ptrdiff_t{4} * half, weighted[half]);
    _mm256_storeu_pd(sums.weights + std::ptrdiff_t{4} * half, weights[half]);
  }
  return sums;
}

}  // namespace bootstrapSums
