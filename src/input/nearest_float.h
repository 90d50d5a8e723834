// The float nearest a decimal w * 10^q, reached by a multiplication and a
// check instead of a division, in two ways:
// - nearestFloatByDouble, for w up to 2^53 and q from -22 to 22, as nearly
//   every number of a particle file: w times the double nearest 10^q, which
//   lies within two units of its last bit of w * 10^q. Where no midpoint
//   between two floats lies within four units of it, it rounds to the float
//   that w * 10^q rounds to.
// - nearestFloatOf, for every w of 64 bits and q from -54 to 38 (the
//   Eisel-Lemire method): 10^q is 5^q * 2^q, and a table holds the first
//   64 bits of every 5^q, truncated, so that w * 5^q lies at or above their
//   product with w and less than w (one unit of the product's high word)
//   above it. Where that interval leaves no doubt about the rounding, the
//   float is built from the high word's first 25 bits.
// Where either could be wrong (a midpoint near, a subnormal or overflowing
// float), it gives up and the caller takes the exact path. A tie is always
// near a midpoint, so ties to even are always the exact path's.
//
// Performance-critical (bench/run): the position and the dose of every
// record pass here.
#pragma once

#include <cstdint>
#include <cstring>

namespace nearestFloat {

// 5^q for q in [smallestPower, largestPower]: below, every w of up to 19
// digits gives a subnormal or zero; above, a value beyond the largest float.
// The long division that builds the negative powers keeps its remainder in
// 128 bits, which 5^54 still leaves room for.
inline constexpr int smallestPower = -54;
inline constexpr int largestPower = 38;

__extension__ typedef unsigned __int128 Wide;

struct Power {
  uint64_t significand;  // in [2^63, 2^64): 5^q = (significand + a fraction) * 2^binaryExponent
  int binaryExponent;
};

constexpr int bitLength(Wide x) {
  int n = 0;
  for (; x != 0; x >>= 1) ++n;
  return n;
}

constexpr Power powerOfFive(int q) {
  Wide five = 1;
  for (int i = 0; i < (q < 0 ? -q : q); ++i) five *= 5;
  const int length = bitLength(five);
  if (q >= 0) {
    if (length <= 64) return {static_cast<uint64_t>(five << (64 - length)), length - 64};
    return {static_cast<uint64_t>(five >> (length - 64)), length - 64};
  }
  // floor(2^(63 + length) / 5^-q), bit by bit: in [2^63, 2^64), since 5^-q
  // lies strictly between 2^(length - 1) and 2^length.
  Wide remainder = 0;
  uint64_t quotient = 0;
  for (int bit = 63 + length; bit >= 0; --bit) {
    remainder = remainder * 2 + (bit == 63 + length ? 1 : 0);
    quotient <<= 1;
    if (remainder >= five) {
      remainder -= five;
      quotient |= 1;
    }
  }
  return {quotient, -(63 + length)};
}

struct PowerTable {
  Power powers[largestPower - smallestPower + 1];
};

inline constexpr PowerTable powersOfFive = [] {
  PowerTable table{};
  for (int q = smallestPower; q <= largestPower; ++q)
    table.powers[q - smallestPower] = powerOfFive(q);
  return table;
}();

inline constexpr int floatFractionBits = 23;
inline constexpr int floatExponentBias = 127;
inline constexpr int largestBiasedExponent = 254;

// The biased exponent of the float, but for the product's own terms: the
// product's high word has its first bit at 62 + (0 or 1), and the 64 bits
// of its low word below that.
inline constexpr int productBias = 62 + 64 + floatExponentBias;

// The doubles nearest 10^-22 to 10^22; those from 10^0 up are exact.
inline constexpr int smallestTen = -22;
inline constexpr int largestTen = 22;
inline constexpr double tens[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                                  1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,
                                  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,
                                  1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

// A float midpoint, as a double: the 29 fraction bits below a float's 23
// are a one and 28 zeros. The product is kept this many units of its last
// bit away from one, twice what it may be off.
inline constexpr uint64_t belowFloatBits = 0x1fffffff;
inline constexpr uint64_t midpointBits = 0x10000000;
inline constexpr uint64_t midpointMargin = 4;

}  // namespace nearestFloat

// The float nearest w * 10^q (w from 1 to 2^53, exact, q from -22 to 22),
// negated where `negative`; false, leaving `value` untouched, outside those
// ranges and where a float midpoint lies too near for the product to tell.
// Its floats are normal: 10^-22 and 2^53 * 10^22 lie between the smallest
// normal float and the largest.
[[gnu::always_inline]] inline bool nearestFloatByDouble(uint64_t w, int64_t q, bool negative,
                                                        float& value) {
  using namespace nearestFloat;
  if (w > (uint64_t{1} << 53) || q < smallestTen || q > largestTen) return false;
  const double product = static_cast<double>(w) * tens[q - smallestTen];
  uint64_t bits;
  std::memcpy(&bits, &product, sizeof bits);
  if ((bits & belowFloatBits) - (midpointBits - midpointMargin) <= 2 * midpointMargin) return false;
  const auto nearest = static_cast<float>(product);
  value = negative ? -nearest : nearest;
  return true;
}

// The float nearest w * 10^q (w from 1 to 2^64 - 1, exact), negated where
// `negative`, rounded once to nearest, ties to even. False, leaving `value`
// untouched, where the product cannot tell the rounding, where q lies
// outside the table, and where the float would be subnormal or beyond the
// largest: the caller converts those exactly.
[[gnu::always_inline]] inline bool nearestFloatOf(uint64_t w, int64_t q, bool negative,
                                                  float& value) {
  using namespace nearestFloat;
  if (q < smallestPower || q > largestPower || w == 0) return false;
  const Power& power = powersOfFive.powers[q - smallestPower];
  const int leadingZeros = __builtin_clzll(w);
  const Wide product = static_cast<Wide>(w << leadingZeros) * power.significand;
  const auto high = static_cast<uint64_t>(product >> 64);
  // The product of two factors in [2^63, 2^64): its high word's first bit
  // is bit 62 or, where `upper`, bit 63.
  const auto upper = static_cast<int>(high >> 63);
  const int shift = 62 - floatFractionBits + upper;  // the bits below a float's 24
  const uint64_t below = high & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  // The exact value's high word lies in [high, high + 2): a midpoint at
  // half could be above or below it, or be it, where below is half - 1 or
  // half.
  if (below - (half - 1) <= 1) return false;
  uint64_t significand = (high >> shift) + (below > half ? 1 : 0);
  // Rounded up to 2^24: the next power of two, one binade up.
  const auto carry = static_cast<int>(significand >> (floatFractionBits + 1));
  significand >>= carry;
  const int biased =
      productBias + power.binaryExponent + static_cast<int>(q) + upper - leadingZeros + carry;
  if (biased < 1 || biased > largestBiasedExponent) return false;
  const uint32_t bits =
      (negative ? uint32_t{1} << 31 : 0) | static_cast<uint32_t>(biased) << floatFractionBits |
      (static_cast<uint32_t>(significand) & ((uint32_t{1} << floatFractionBits) - 1));
  std::memcpy(&value, &bits, sizeof value);
  return true;
}
