// The solver's numbers known by their shape. A solver writes its numbers
// as printf's %e does, d.ddddddE+dd, so a number is checked by comparing
// the 16 bytes from its first digit, all at once, with the rules of its
// shape: which bytes are digits, where the period, the letter and the
// exponent's sign stand. The letter's place, found in the same 16 bytes,
// says the shape; no byte is scanned one at a time, and the digits' places
// are known, so a kept number's value is read from them without a search.
//
// A shape is d.d{k}[eE][+-]d{x} after an optional minus: any first digit,
// k of 0 to 11 fraction digits, x of 1 or 2 exponent digits (as many as a
// float needs), where a plus exponent is below 30 (its first digit 0 to 2,
// or a single digit): so a number of a shape lies below 10^30 and is a
// token of the free-form reader that converts to a float without a fault.
// A number of any other form is no shape's, and its caller reads it as the
// free-form reader would (number_token.h).
//
// Performance-critical (bench/run): every number of a solver's record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define UVRED_SHAPE_VECTORS 1
#endif

#include "input/number_token.h"

namespace numberShape {

inline constexpr int shapeBytes = 16;
inline constexpr int mostFractionDigits = 11;
inline constexpr int mostExponentDigits = 2;

// The rule of each of a shape's 16 bytes: (byte & keep) - base, as an
// unsigned byte, is at most span. A digit: base '0', span 9; the letter:
// keep 0xDF (E or e), base 'E', span 0; a byte after the number: keep 0,
// span 0xFF, so anything.
// Aligned, so that each rule is an operand of its instruction, and 64 bytes
// in all, so that a shape's rules are found with a shift.
struct alignas(64) ByteRules {
  alignas(shapeBytes) std::array<uint8_t, shapeBytes> keep{};
  alignas(shapeBytes) std::array<uint8_t, shapeBytes> base{};
  alignas(shapeBytes) std::array<uint8_t, shapeBytes> span{};
};

// What a number's shape is: its fraction digits, its exponent digits and
// whether the exponent is negative.
struct Shape {
  int fraction = 6;
  int exponentDigits = 2;
  constexpr int length() const { return fraction + exponentDigits + 4; }
  constexpr int signAt() const { return fraction + 3; }
};

// Shapes are looked up by the place of their letter, 2 to 13 bytes after
// the first digit.
constexpr int shapeIndex(int fraction, int exponentDigits, bool negativeExponent) {
  return ((exponentDigits - 1) * shapeBytes + fraction + 2) * 2 + (negativeExponent ? 1 : 0);
}

inline constexpr int shapeCount = shapeIndex(mostFractionDigits, mostExponentDigits, true) + 1;

constexpr ByteRules rulesOf(int fraction, int exponentDigits, bool negativeExponent) {
  ByteRules rules;
  for (int i = 0; i < shapeBytes; ++i) rules.span[static_cast<std::size_t>(i)] = 0xFF;
  // A number longer than the bytes compared is no shape's: its first byte
  // can keep no rule.
  if (Shape{fraction, exponentDigits}.length() > shapeBytes) {
    rules.base[0] = 1;
    rules.span[0] = 0;
    return rules;
  }
  const auto set = [&rules](int at, uint8_t keep, uint8_t base, uint8_t span) {
    if (at >= shapeBytes) return;
    const auto i = static_cast<std::size_t>(at);
    rules.keep[i] = keep;
    rules.base[i] = base;
    rules.span[i] = span;
  };
  const auto digit = [&set](int at, uint8_t span) { set(at, 0xFF, '0', span); };
  digit(0, 9);
  set(1, 0xFF, '.', 0);
  for (int i = 0; i < fraction; ++i) digit(2 + i, 9);
  const int letter = 2 + fraction;
  set(letter, 0xDF, 'E', 0);
  set(letter + 1, 0xFF, negativeExponent ? '-' : '+', 0);
  for (int i = 0; i < exponentDigits; ++i) digit(letter + 2 + i, 9);
  if (!negativeExponent && exponentDigits == 2) digit(letter + 2, 2);
  return rules;
}

inline constexpr std::array<ByteRules, shapeCount> shapes = [] {
  std::array<ByteRules, shapeCount> all{};
  for (int fraction = 0; fraction <= mostFractionDigits; ++fraction)
    for (int digits = 1; digits <= mostExponentDigits; ++digits)
      for (const bool negative : {false, true})
        all[static_cast<std::size_t>(shapeIndex(fraction, digits, negative))] =
            rulesOf(fraction, digits, negative);
  return all;
}();

// Whether the 16 bytes at q keep the rules, one byte at a time: the
// reference of the vector comparison, and the path where there is none.
inline bool keepsRulesScalar(const char* q, const ByteRules& rules) {
  for (std::size_t i = 0; i < shapeBytes; ++i) {
    const auto byte = static_cast<uint8_t>(static_cast<uint8_t>(q[i]) & rules.keep[i]);
    if (static_cast<uint8_t>(byte - rules.base[i]) > rules.span[i]) return false;
  }
  return true;
}

#ifdef UVRED_SHAPE_VECTORS
[[gnu::always_inline]] inline bool keepsRules(__m128i bytes, const ByteRules& rules) {
  const auto load = [](const void* at) { return _mm_load_si128(static_cast<const __m128i*>(at)); };
  const __m128i offset =
      _mm_sub_epi8(_mm_and_si128(bytes, load(rules.keep.data())), load(rules.base.data()));
  const __m128i within = _mm_cmpeq_epi8(_mm_min_epu8(offset, load(rules.span.data())), offset);
  return _mm_movemask_epi8(within) == 0xFFFF;
}
#endif

[[gnu::always_inline]] inline bool keepsRules(const char* q, const ByteRules& rules) {
#ifdef UVRED_SHAPE_VECTORS
  return keepsRules(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), rules);
#else
  return keepsRulesScalar(q, rules);
#endif
}

// Whether the number whose first digit is at q has a shape, and which:
// the letter's place gives its fraction digits, and two exponent digits,
// the common case, are tried before one. q[0] to q[15] must be readable;
// the byte after the number is not looked at (a third exponent digit
// there makes the number's end no blank).
[[gnu::always_inline]] inline bool hasShape(const char* q, Shape& shape) {
#ifdef UVRED_SHAPE_VECTORS
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const auto letters =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lower, _mm_set1_epi8('e'))));
  const int letter = __builtin_ctz(letters | (1u << shapeBytes));
  const auto keeps = [bytes](const ByteRules& rules) { return keepsRules(bytes, rules); };
#else
  int letter = 0;
  while (letter < shapeBytes && (q[letter] | 0x20) != 'e') ++letter;
  const auto keeps = [q](const ByteRules& rules) { return keepsRulesScalar(q, rules); };
#endif
  if (static_cast<unsigned>(letter - 2) > static_cast<unsigned>(mostFractionDigits)) return false;
  const std::size_t at = 2 * static_cast<std::size_t>(letter) + (q[letter + 1] == '-' ? 1 : 0);
  shape.fraction = letter - 2;
  constexpr std::size_t oneDigitLess = 2 * std::size_t{shapeBytes};
  shape.exponentDigits = 2;
  if (__builtin_expect(keeps(shapes[oneDigitLess + at]), 1)) return true;
  shape.exponentDigits = 1;
  return keeps(shapes[at]);
}

// The value of `count` digits at p, 1 to 8 of them, read at once; p[0] to
// p[7] must be readable.
[[gnu::always_inline]] inline uint64_t digitsValue(const char* p, unsigned count) {
  uint64_t chunk;
  std::memcpy(&chunk, p, sizeof chunk);
  return numberToken::valueOfDigits(chunk ^ 0x3030303030303030u, count);
}

// The mantissa and the exponent of a number of the shape `shape` whose
// first digit is at q: its value is mantissa * 10^exponent.
[[gnu::always_inline]] inline uint64_t shapedMantissa(const char* q, const Shape& shape) {
  const int fraction = shape.fraction;
  uint64_t mantissa = numberToken::digitOf(q[0]);
  if (fraction > 0) {
    const unsigned first = fraction < 8 ? static_cast<unsigned>(fraction) : 8u;
    mantissa = mantissa * numberToken::digitPowers[first] + digitsValue(q + 2, first);
    for (int i = 8; i < fraction; ++i) mantissa = mantissa * 10 + numberToken::digitOf(q[2 + i]);
  }
  return mantissa;
}

[[gnu::always_inline]] inline int64_t shapedExponent(const char* q, const Shape& shape) {
  const char* exponentDigit = q + shape.signAt() + 1;
  int64_t written = numberToken::digitOf(exponentDigit[0]);
  if (shape.exponentDigits == 2) written = written * 10 + numberToken::digitOf(exponentDigit[1]);
  return (q[shape.signAt()] == '-' ? -written : written) - shape.fraction;
}

// The token of a number of the shape `shape` that begins at p (its minus,
// or its first digit at q), as scanNumberToken would measure its value.
inline NumberToken shapedToken(const char* p, const char* q, const Shape& shape) {
  NumberToken token;
  token.begin = p;
  token.end = q + shape.length();
  token.mantissa = shapedMantissa(q, shape);
  token.exponent = shapedExponent(q, shape);
  token.significantDigits = 1 + shape.fraction;
  token.negative = p != q;
  return token;
}

// The number's value, as toFloat converts its token (false where that
// fails): nearly every number by nearestFloatByDouble, inline, without the
// token.
[[gnu::always_inline]] inline bool shapedFloat(const char* p, const char* q, const Shape& shape,
                                               float& value) {
  const uint64_t mantissa = shapedMantissa(q, shape);
  if (mantissa != 0 && nearestFloatByDouble(mantissa, shapedExponent(q, shape), p != q, value))
    return true;
  return toFloat(shapedToken(p, q, shape), value) == TokenFault::None;
}

}  // namespace numberShape
