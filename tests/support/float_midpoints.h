// Decimals at and beside the midpoint between two neighbouring floats, for
// the number token tests and the statement fuzzer. Where a decimal's nearest
// double is such a midpoint, rounding that double to float goes to the even
// neighbour whichever side of the midpoint the decimal lies on: the shortest
// decimal of a midpoint rounds to it as a double, but is seldom the midpoint.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The value digits * 10^exponent; digits has no leading zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The double as std::to_chars writes it in scientific form: the shortest
// digits that round to it (precision < 0) or that many digits after the
// point, without trailing zeros.
inline Decimal decimalOf(double value, int precision) {
  char text[200];
  const std::to_chars_result written =
      precision < 0 ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific)
                    : std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                    precision);
  Decimal d;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') d.digits += *p;
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), written.ptr, exponent);
  d.exponent = exponent - static_cast<int>(d.digits.size() - 1);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back(), ++d.exponent;
  return d;
}

// One unit of the last digit more or less.
inline Decimal plusOne(Decimal d) {
  std::size_t i = d.digits.size();
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0)
    d.digits.insert(0, 1, '1');
  else
    ++d.digits[i - 1];
  return d;
}

inline Decimal minusOne(Decimal d) {
  std::size_t i = d.digits.size();
  while (d.digits[i - 1] == '0') d.digits[--i] = '9';
  --d.digits[i - 1];
  if (d.digits.size() > 1 && d.digits[0] == '0') d.digits.erase(0, 1);
  return d;
}

// The digits followed by one more.
inline Decimal appended(Decimal d, char digit) {
  d.digits += digit;
  --d.exponent;
  return d;
}

inline Decimal firstDigits(Decimal d, std::size_t n) {
  if (d.digits.size() <= n) return d;
  d.exponent += static_cast<int>(d.digits.size() - n);
  d.digits.resize(n);
  return d;
}

// The decimal for strtof or std::from_chars: digits, "e", exponent.
inline std::string plainText(bool negative, const Decimal& d) {
  return (negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
}

// The midpoint between the non-negative finite float with these bits and the
// next float up (2^128 above the largest), exact as a double.
inline double midpointAbove(uint32_t bits) {
  float lower;
  std::memcpy(&lower, &bits, sizeof lower);
  const double upper =
      bits == 0x7f7fffff ? 0x1p128 : static_cast<double>(std::nextafter(lower, 1.0f));
  return (static_cast<double>(lower) + upper) / 2;
}

inline constexpr std::size_t decimalsAroundMidpoint = 9;

// Decimals at and beside a midpoint: its shortest decimal, the next ones of
// as many digits, the same value with two more digits, its first
// shortDigits digits and the next decimal of as many, the exact midpoint and
// the decimals one more digit away from it on either side.
inline std::array<Decimal, decimalsAroundMidpoint> decimalsAround(double midpoint,
                                                                  std::size_t shortDigits) {
  const Decimal shortest = decimalOf(midpoint, -1);
  // A midpoint is k * 2^-150 with k below 2^25, or k times a larger power of
  // two: its exact decimal has at most 113 digits.
  const Decimal exact = decimalOf(midpoint, 120);
  const Decimal truncated = firstDigits(shortest, shortDigits);
  return {shortest,
          plusOne(shortest),
          minusOne(shortest),
          appended(appended(shortest, '0'), '0'),
          truncated,
          plusOne(truncated),
          exact,
          appended(exact, '1'),
          appended(minusOne(exact), '9')};
}
