#include "input/nearest_float.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "division_conversion.h"
#include "float_midpoints.h"
#include "input/number_token.h"

namespace {

uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The token's conversion against the division's, in the token's own text,
// and each fast path on its own wherever it gives a float.
struct Comparison {
  int64_t compared = 0;
  // Normal floats that both fast paths leave to the exact path.
  int64_t undecided = 0;
  int differences = 0;

  void differ(const char* text, const char* by, float got, float expected) {
    if (++differences <= 10)
      ADD_FAILURE() << text << ": " << by << " gives " << std::hexfloat << got << ", the division "
                    << expected;
  }

  void of(const char* text) {
    const NumberToken token = scanNumberToken(text);
    float expected = 0.0f, got = 0.0f;
    const TokenFault expectedFault = floatByDivision(token, expected);
    const TokenFault gotFault = toFloat(token, got);
    ++compared;
    if (gotFault != expectedFault ||
        (expectedFault == TokenFault::None && bitsOf(got) != bitsOf(expected)))
      differ(text, "toFloat", got, expected);
    if (token.significantDigits > 19 || token.mantissa == 0) return;
    float byDouble = 0.0f, byPowerOfFive = 0.0f;
    const bool doubleTakes =
        nearestFloatByDouble(token.mantissa, token.exponent, token.negative, byDouble);
    const bool powerOfFiveTakes =
        nearestFloatOf(token.mantissa, token.exponent, token.negative, byPowerOfFive);
    if (doubleTakes && bitsOf(byDouble) != bitsOf(expected))
      differ(text, "nearestFloatByDouble", byDouble, expected);
    if (powerOfFiveTakes && bitsOf(byPowerOfFive) != bitsOf(expected))
      differ(text, "nearestFloatOf", byPowerOfFive, expected);
    if (expectedFault == TokenFault::None && std::fabs(expected) >= FLT_MIN && !doubleTakes &&
        !powerOfFiveTakes)
      ++undecided;
  }
};

// Every value of up to five significant digits whose first digit stands at
// 10^-46 to 10^38, each mantissa as written (12 and 1200 apart: their
// leading zeros differ), of either sign: the form particle files use.
TEST(NearestFloat, MatchesTheDivisionForEveryMantissaOfUpToFiveDigits) {
  Comparison comparison;
  char text[40];
  for (int leading = -46; leading <= 38 && comparison.differences < 10; ++leading) {
    int digits = 1;
    for (uint32_t w = 1; w <= 99999; ++w) {
      if (w == 10 || w == 100 || w == 1000 || w == 10000) ++digits;
      const int q = leading - (digits - 1);
      std::snprintf(text, sizeof text, "%s%ue%d\n", w % 2 == 0 ? "-" : "", w, q);
      comparison.of(text);
    }
  }
  EXPECT_EQ(comparison.compared, int64_t{85} * 99999);
  // The products decide all but a few of the normal floats: mostly exact
  // ties among the large integers (5369e5 is 16778125 * 32, halfway between
  // two floats), which only the exact path rounds to even.
  EXPECT_LT(comparison.undecided, comparison.compared / 100) << comparison.undecided;
}

// Decimals at and beside the midpoint above floats of every binary
// exponent of the normal range: the first and last significands of each
// binade and random ones between. Here the interval of the product holds a
// midpoint most often, and the exact path must answer.
TEST(NearestFloat, MatchesTheDivisionAtAndAroundTheMidpointsOfEveryBinade) {
  std::mt19937_64 random(20270102);
  Comparison comparison;
  for (uint32_t exponent = 1; exponent < 255 && comparison.differences < 10; ++exponent) {
    for (int i = 0; i < 96; ++i) {
      const uint32_t fraction = i < 16   ? static_cast<uint32_t>(i)
                                : i < 32 ? 0x7fffff - static_cast<uint32_t>(i - 16)
                                         : static_cast<uint32_t>(random() % 0x800000);
      const uint32_t bits = exponent << 23 | fraction;
      if (bits >= 0x7f7fffff) continue;
      const double midpoint = midpointAbove(bits);
      for (const std::size_t shortDigits : {5, 9, 17}) {
        for (const Decimal& d : decimalsAround(midpoint, shortDigits)) {
          if (d.digits.size() > 19) continue;  // the exact path's anyway
          const std::string text = plainText(random() % 2 == 0, d) + "\n";
          comparison.of(text.c_str());
        }
      }
    }
  }
  EXPECT_GT(comparison.compared, 400000);
  // The decimals are made for the exact path.
  EXPECT_GT(comparison.undecided, comparison.compared / 20) << comparison.undecided;
}

// The table's powers: each the first 64 bits of 5^q, truncated, as the
// error bound of the product needs them.
TEST(NearestFloat, PowersOfFiveAreTheirFirstBitsTruncated) {
  using nearestFloat::Power;
  struct Row {
    int q;
    Power expected;
  } rows[] = {
      {0, {0x8000000000000000u, -63}},   // 1
      {1, {0xa000000000000000u, -61}},   // 5 = 0b101
      {27, {0xcecb8f27f4200f3au, -1}},   // 5^27, the last exact in 64 bits
      {28, {0x813f3978f8940984u, 2}},    // 5^28, 66 bits: its last two, 01, cut off
      {-1, {0xccccccccccccccccu, -66}},  // 1/5 = 0.cccc... * 2^-2, truncated
      {-2, {0xa3d70a3d70a3d70au, -68}},  // 1/25
  };
  for (const Row& row : rows) {
    const Power power = nearestFloat::powerOfFive(row.q);
    EXPECT_EQ(power.significand, row.expected.significand) << "5^" << row.q;
    EXPECT_EQ(power.binaryExponent, row.expected.binaryExponent) << "5^" << row.q;
  }
  // Every power against long double, which holds 64 bits: the product
  // significand * 2^e is within one unit of the last bit below 5^q.
  for (int q = nearestFloat::smallestPower; q <= nearestFloat::largestPower; ++q) {
    const Power power = nearestFloat::powersOfFive.powers[q - nearestFloat::smallestPower];
    const long double five = std::pow(5.0L, static_cast<long double>(q));
    const long double approximation =
        std::ldexp(static_cast<long double>(power.significand), power.binaryExponent);
    const long double unit = std::ldexp(1.0L, power.binaryExponent);
    EXPECT_LE(approximation, five * (1 + 1e-18L)) << "5^" << q;
    EXPECT_GT(approximation + 2 * unit, five) << "5^" << q;
  }
}

}  // namespace
