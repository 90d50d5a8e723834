// The rules on the masks of a window, for the numbers that end in it
// before its last byte (shifted masks look one byte back):
// - every byte of a number is a digit, period, letter or sign;
// - its first byte is a digit or a minus before a digit (its lead digit);
// - the period is the byte after the lead digit, and only there;
// - a sign is a leading minus or the byte after a letter, and only there;
// - a letter's sign is followed by one to three digits and the number's
//   end, so that a number holds one letter at most, and it ends there, so
//   that it holds one at least;
// - a plus exponent's first digit is 0, 1 or 2 and it has at most two.
// Between the period and the letter nothing can then stand but digits. A
// byte that breaks a rule lies in the number whose rule it breaks, or just
// after it, so the numbers before the first such byte are sound.
#include "input/solver_number_check.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define UVRED_VECTORS 1
#endif

namespace solverNumbers {

namespace {

constexpr int windowBytes = 64;
constexpr uint64_t lastByte = uint64_t{1} << (windowBytes - 1);

int popcount(uint64_t x) { return __builtin_popcountll(x); }

// The window at p: the bytes themselves where 64 lie up to the LF, or a
// copy padded with LFs, which no number holds.
const char* windowAt(const char* p, const char* end, char (&padded)[windowBytes]) {
  if (end - p >= windowBytes) return p;
  const auto length = static_cast<std::size_t>(end - p + 1);
  std::memcpy(padded, p, length);
  std::memset(padded + length, '\n', windowBytes - length);
  return padded;
}

template <ByteClasses (*classify)(const char*)>
int checkWith(const char*& p, const char* end, int count) {
  int confirmed = 0;
  char padded[windowBytes];
  const char* q = p;
  while (confirmed < count) {
    const ByteClasses classes = classify(windowAt(q, end, padded));
    int next = 0;
    const int found = confirmedNumbers(classes, count - confirmed, next);
    if (found == 0) break;
    confirmed += found;
    q += next;
    p = q;
    while (*q == ' ' || *q == '\t') ++q;
  }
  return confirmed;
}

}  // namespace

int confirmedNumbers(const ByteClasses& c, int count, int& next) {
  const uint64_t inNumber = ~c.blank;
  const uint64_t sign = c.plus | c.minus;
  const uint64_t starts = inNumber & ~(inNumber << 1);
  const uint64_t leadingMinus = starts & c.minus;
  const uint64_t leadDigit = (starts & ~c.minus) | (leadingMinus << 1);
  const uint64_t exponentSign = c.letter << 1;
  const uint64_t firstDigit = exponentSign << 1;
  const uint64_t secondDigit = (firstDigit << 1) & inNumber;
  const uint64_t thirdDigit = (secondDigit << 1) & inNumber;
  const uint64_t plusDigit = (exponentSign & c.plus) << 1;
  const uint64_t plusThird = (((plusDigit << 1) & inNumber) << 1) & inNumber;
  // The last byte of each number, where a blank follows it in the window.
  const uint64_t ends = inNumber & ~(inNumber >> 1) & ~lastByte;
  // Each byte that breaks a rule lies in the number whose rule it breaks,
  // or is the byte after it.
  const uint64_t broken = (inNumber & ~(c.digit | c.period | c.letter | sign)) |
                          (leadDigit & ~c.digit) | (c.period ^ (leadDigit << 1)) |
                          (sign ^ (leadingMinus | exponentSign)) | (firstDigit & ~c.digit) |
                          ((secondDigit | thirdDigit) & ~c.digit) | ((thirdDigit << 1) & inNumber) |
                          (ends & ~(firstDigit | secondDigit | thirdDigit)) |
                          (plusDigit & ~c.lowDigit) | plusThird;
  // The numbers that end at least two bytes before the first broken byte.
  const int firstBroken = broken == 0 ? windowBytes : __builtin_ctzll(broken);
  uint64_t sound = firstBroken < 2 ? 0 : ends & ((uint64_t{1} << (firstBroken - 1)) - 1);
  int found = popcount(sound);
  if (found == 0) return 0;
  for (; found > count; --found) sound &= ~(uint64_t{1} << (63 - __builtin_clzll(sound)));
  next = 64 - __builtin_clzll(sound);
  return found;
}

ByteClasses classifyScalar(const char* window) {
  ByteClasses c;
  for (int i = 0; i < windowBytes; ++i) {
    const unsigned char byte = static_cast<unsigned char>(window[i]);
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

#ifdef UVRED_VECTORS

namespace {

// The masks of 16 bytes at `at`, moved to bit `offset` of each.
void classify16(const char* at, int offset, ByteClasses& c) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto mask = [offset](__m128i v) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(v))) << offset;
  };
  const auto is = [&bytes](char value) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(value)); };
  c.blank |= mask(_mm_or_si128(is(' '), is('\t')));
  c.digit |= mask(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero));
  c.lowDigit |= mask(_mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(2)), fromZero));
  c.period |= mask(is('.'));
  // Only E and e are e with the lower-case bit set.
  c.letter |= mask(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('e')));
  c.plus |= mask(is('+'));
  c.minus |= mask(is('-'));
}

[[gnu::target("avx2")]] inline uint64_t mask32(__m256i v, int offset) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(v))) << offset;
}

[[gnu::target("avx2")]] inline __m256i equal32(__m256i bytes, char value) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(value));
}

[[gnu::target("avx2")]] inline __m256i atMost32(__m256i fromZero, char most) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(fromZero, _mm256_set1_epi8(most)), fromZero);
}

[[gnu::target("avx2")]] void classify32(const char* at, int offset, ByteClasses& c) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i fromZero = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
  c.blank |= mask32(_mm256_or_si256(equal32(bytes, ' '), equal32(bytes, '\t')), offset);
  c.digit |= mask32(atMost32(fromZero, 9), offset);
  c.lowDigit |= mask32(atMost32(fromZero, 2), offset);
  c.period |= mask32(equal32(bytes, '.'), offset);
  c.letter |= mask32(equal32(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), 'e'), offset);
  c.plus |= mask32(equal32(bytes, '+'), offset);
  c.minus |= mask32(equal32(bytes, '-'), offset);
}

}  // namespace

ByteClasses classifySse2(const char* window) {
  ByteClasses c;
  for (int offset = 0; offset < windowBytes; offset += 16) classify16(window + offset, offset, c);
  return c;
}

[[gnu::target("avx2")]] ByteClasses classifyAvx2(const char* window) {
  ByteClasses c;
  classify32(window, 0, c);
  classify32(window + 32, 32, c);
  return c;
}

#else

ByteClasses classifySse2(const char* window) { return classifyScalar(window); }
ByteClasses classifyAvx2(const char* window) { return classifyScalar(window); }

#endif

int checkScalar(const char*& p, const char* end, int count) {
  return checkWith<classifyScalar>(p, end, count);
}

int checkSse2(const char*& p, const char* end, int count) {
  return checkWith<classifySse2>(p, end, count);
}

int checkAvx2(const char*& p, const char* end, int count) {
  return checkWith<classifyAvx2>(p, end, count);
}

int checkNone(const char*&, const char*, int) { return 0; }

SolverNumberCheck checkOf(VectorLevel level) {
  switch (level) {
    case VectorLevel::Avx2: return checkAvx2;
    case VectorLevel::Sse2: return checkSse2;
    case VectorLevel::Scalar: break;
  }
  return checkNone;
}

}  // namespace solverNumbers
