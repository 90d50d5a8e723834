// The AVX2 check, in a file of its own built for a processor that has
// AVX2 (and the bit-counting instructions that come with it), called only
// where vectorLevel() finds one.
#include <immintrin.h>

#include "input/solver_number_check.h"
#include "input/solver_number_masks.h"

namespace solverNumbers {

namespace {

[[gnu::always_inline]] inline uint32_t equal32(__m256i bytes, char value) {
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(value))));
}

[[gnu::always_inline]] inline uint32_t atMost32(__m256i fromZero, char most) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(
      _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8(most)), fromZero)));
}

[[gnu::always_inline]] inline Masks classify32(const char* at) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i fromZero = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  return {equal32(bytes, ' ') | equal32(bytes, '\t'),
          atMost32(fromZero, 9),
          atMost32(fromZero, 2),
          equal32(bytes, '.'),
          equal32(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), 'e'),
          equal32(bytes, '+'),
          equal32(bytes, '-')};
}

[[gnu::always_inline]] inline ByteClasses classify32Each(const char* window) {
  ByteClasses c;
  place(c, classify32(window), 0);
  place(c, classify32(window + 32), 32);
  return c;
}

}  // namespace

ByteClasses classifyAvx2(const char* window) { return classify32Each(window); }

int checkAvx2(const char* line, const char*& p, const char* end, int count) {
  return checkWith<classify32Each>(line, p, end, count);
}

}  // namespace solverNumbers
