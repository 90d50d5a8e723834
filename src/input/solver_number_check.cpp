/*
 * Sorts the bytes of a 64-byte window into seven bit masks, one byte at a time or sixteen at a
 * time with SSE2, and gives each classifier to the shared checkWith as a template argument.
 * checkWith then confirms numbers from the masks alone, so the classifiers must agree bit for bit.
 * Where the target is not x86, the SSE2 names run the scalar code, so callers need no condition of
 * their own. checkOf turns a vector level into the function to call.
 */
#include "input/solver_number_check.h"

#include "input/solver_number_masks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define UVRED_VECTORS 1
#endif

namespace solverNumbers {

ByteClasses classifyScalar(const char* window) {
  ByteClasses c;
  for (int i = 0; i < windowBytes; ++i) {
    const unsigned char byte = static_cast<unsigned char>(window[i]);
    // The one is 64 bits wide because i reaches 63.
    const uint64_t bit = uint64_t{1} << i;
    if (byte == ' ' || byte == '\t') c.blank |= bit;
    if (byte >= '0' && byte <= '9') c.digit |= bit;
    if (byte >= '0' && byte <= '2') c.lowDigit |= bit;
    if (byte == '.') c.period |= bit;
    if (byte == 'e' || byte == 'E') c.letter |= bit;
    if (byte == '+') c.plus |= bit;
    if (byte == '-') c.minus |= bit;
  }
  return c;
}

int checkScalar(const char* line, const char*& p, const char* end, int count) {
  return checkWith<classifyScalar>(line, p, end, count);
}

int checkNone(const char*, const char*&, const char*, int) { return 0; }

#ifdef UVRED_VECTORS

namespace {

[[gnu::always_inline]] inline Masks classify16(const char* at) {
  // A window may begin at any address, so the load must be the unaligned one.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  // Bytes below '0' wrap round to large unsigned values ('/' becomes 255), so a single upper bound
  // tests both ends of a digit range.
  const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto is = [&bytes](char value) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(value))));
  };
  // The minimum of x and the bound equals x exactly when x is at most the bound: '7' gives 7,
  // which passes for 9 but not for 2.
  const auto atMost = [&fromZero](char most) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(most)), fromZero)));
  };
  const auto lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  // The values fill Masks by position, so their order must follow its fields.
  return {is(' ') | is('\t'),
          atMost(9),
          atMost(2),
          is('.'),
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lower, _mm_set1_epi8('e')))),
          is('+'),
          is('-')};
}

[[gnu::always_inline]] inline ByteClasses classify16Each(const char* window) {
  ByteClasses c;
  for (int offset = 0; offset < windowBytes; offset += 16)
    place(c, classify16(window + offset), offset);
  return c;
}

}  // namespace

ByteClasses classifySse2(const char* window) { return classify16Each(window); }

int checkSse2(const char* line, const char*& p, const char* end, int count) {
  return checkWith<classify16Each>(line, p, end, count);
}

#else

ByteClasses classifySse2(const char* window) { return classifyScalar(window); }
int checkSse2(const char* line, const char*& p, const char* end, int count) {
  return checkScalar(line, p, end, count);
}

#endif

SolverNumberCheck checkOf(VectorLevel level) {
  switch (level) {
    case VectorLevel::Avx2: return checkAvx2;
    case VectorLevel::Sse2: return checkSse2;
    case VectorLevel::Scalar: break;
  }
  return checkNone;
}

}  // namespace solverNumbers
