#include "dose/dose_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

float fromBits(uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// How far 10 * shown lies from the stored dose, exactly: both are doubles
// of at most 28 significant bits within a factor of two of each other.
double offTenfold(float shown, float stored) {
  return std::fabs(10.0 * static_cast<double>(shown) - static_cast<double>(stored));
}

TEST(DistributionDose, InMillijoulesTheSingleNearestTheQuotientOverEveryExponent) {
  constexpr DoseUnit unit = DoseUnit::MilliJoulePerSquareCentimetre;
  // Every 997th positive finite float from 0x1p-122, whose quotient is the
  // smallest of full precision: each exponent and a spread of mantissas.
  // (Below it the quotients are subnormal singles, whose few digits can
  // meet a tie, rounded to even; no dose is that small.)
  for (uint32_t bits = 0x02800000u; bits < 0x7F800000u; bits += 997) {
    const float stored = fromBits(bits);
    const float shown = distributionDose(stored, unit);
    const double off = offTenfold(shown, stored);
    const float above = std::nextafter(shown, INFINITY);
    const float below = std::nextafter(shown, 0.0f);
    // Nearer than either neighbour, never a tie: within half a unit in the
    // last place of a single of the quotient.
    ASSERT_LT(off, offTenfold(above, stored)) << std::hexfloat << stored;
    ASSERT_LT(off, offTenfold(below, stored)) << std::hexfloat << stored;
    ASSERT_EQ(distributionDose(-stored, unit), -shown) << std::hexfloat << stored;
  }
}

TEST(DistributionDose, TheStoredSingleInJoulesAndTheOrderKept) {
  EXPECT_EQ(distributionDose(0x1.71479ap+7f, DoseUnit::JoulePerSquareMetre), 0x1.71479ap+7f);
  // 184.64 stored is 18.464 shown, the single nearest 18.4639999389648...
  EXPECT_EQ(distributionDose(184.64f, DoseUnit::MilliJoulePerSquareCentimetre), 18.464f);
  // Neighbouring stored doses may show as one single, never the wrong way
  // round.
  float previous = 0.0f;
  for (float stored = 100.0f; stored < 100.01f; stored = std::nextafter(stored, INFINITY)) {
    const float shown = distributionDose(stored, DoseUnit::MilliJoulePerSquareCentimetre);
    EXPECT_GE(shown, previous);
    previous = shown;
  }
}

}  // namespace
