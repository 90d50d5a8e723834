#include "dose/student_t.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using Real = long double;

// An independent reference: P(|T| < t) for integer v by the finite series of
// Abramowitz and Stegun 26.7.3/26.7.4 in long double, with
// cos^2(theta) = v / (v + t^2). All its terms are positive, so for the v
// used here its error stays far below 1e-14.
Real centralTwoSided(Real t, int32_t v) {
  const Real vv = static_cast<Real>(v);
  const Real cosSquared = vv / (vv + t * t);
  Real sum = 1.0L;
  Real term = 1.0L;
  if (v % 2 == 0) {
    for (int32_t k = 1; k <= (v - 2) / 2; ++k) {
      term *= cosSquared * static_cast<Real>(2 * k - 1) / static_cast<Real>(2 * k);
      sum += term;
    }
    return t / std::sqrt(vv + t * t) * sum;  // sin(theta) * sum
  }
  for (int32_t k = 1; k <= (v - 3) / 2; ++k) {
    term *= cosSquared * static_cast<Real>(2 * k) / static_cast<Real>(2 * k + 1);
    sum += term;
  }
  const Real pi = 3.141592653589793238462643383279502884L;
  const Real theta = std::atan(t / std::sqrt(vv));
  return 2.0L / pi * (theta + t * std::sqrt(vv) / (vv + t * t) * sum);
}

// The 97.5th percentile by bisection to the resolution of long double.
Real referenceQuantile(int32_t v) {
  Real low = 1.9L;
  Real high = 2.1L;
  for (int i = 0; i < 80; ++i) {
    const Real middle = 0.5L * (low + high);
    (centralTwoSided(middle, v) < 0.95L ? low : high) = middle;
  }
  return 0.5L * (low + high);
}

TEST(StudentT975, IsTheFloatNearestTheExactQuantile) {
  // 548 lies 2e-4 float ulp from a midpoint between two floats.
  for (const int32_t v : {121, 122, 123, 150, 200, 255, 548, 1000, 4096, 12345}) {
    SCOPED_TRACE(v);
    const Real exact = referenceQuantile(v);
    const float nearest = static_cast<float>(exact);
    // The comparison means something only away from a rounding midpoint.
    const Real ulp = static_cast<Real>(std::nextafter(nearest, 3.0f) - nearest);
    const Real toMidpoint = std::fabs(std::fabs(exact - static_cast<Real>(nearest)) - 0.5L * ulp);
    ASSERT_GT(toMidpoint, 1e-13L);
    EXPECT_EQ(studentT975(v), nearest)
        << std::hexfloat << studentT975(v) << " expected " << nearest;
  }
}

TEST(StudentT975, MatchesPublishedValues) {
  const struct {
    int32_t df;
    double t;  // published to 4 decimals
  } rows[] = {
      {121, 1.9798},     {150, 1.9759},        {200, 1.9719},
      {500, 1.9647},     {1000, 1.9623},       {10000, 1.9602},
      {1000000, 1.9600}, {2147483646, 1.9600}, {2147483647, 1.9600},
  };
  for (const auto& row : rows) {
    EXPECT_NEAR(studentT975(row.df), row.t, 0.00005) << row.df;
  }
}

TEST(StudentT975, MatchesPublishedQuantilesAtFewDegreesOfFreedom) {
  // Six-decimal tables of the 97.5th percentile (e.g. NIST/SEMATECH's).
  const struct {
    int32_t df;
    double t;
  } rows[] = {
      {1, 12.706205}, {2, 4.302653},  {3, 3.182446},  {4, 2.776445},
      {5, 2.570582},  {10, 2.228139}, {30, 2.042272}, {120, 1.979930},
  };
  for (const auto& row : rows) {
    // Half a unit of the sixth decimal and half the float spacing.
    EXPECT_NEAR(studentT975(row.df), row.t, 5e-7 + 6e-8 * row.t) << row.df;
  }
}

TEST(StudentT975, TheClosedFormAndTheIntegralMeetAt120DegreesOfFreedom) {
  float previous = studentT975(1);
  for (int32_t v = 2; v <= 400; ++v) {
    const float t = studentT975(v);
    ASSERT_LT(t, previous) << v;
    previous = t;
  }
  // The exact quantiles 1.979930 at 120 and 1.979764 at 121 lie 14 floats apart.
  EXPECT_EQ(studentT975(largestClosedFormDegrees), static_cast<float>(referenceQuantile(120)));
  EXPECT_EQ(studentT975(largestClosedFormDegrees + 1), static_cast<float>(referenceQuantile(121)));
}

TEST(StudentT975, TendsToTheNormalQuantile) {
  // z(0.975) = 1.95996398454005; beyond df 1e8 the float no longer moves.
  // 1.959963984540054 + 2.37 / 2^31 is 1.9599639857, nearest float
  // 0x1.f5c034p+0 = 1.95996404 (the midpoints lie 6e-8 away).
  EXPECT_EQ(studentT975(2147483646), 0x1.f5c034p+0f);
  EXPECT_EQ(studentT975(100000000), 0x1.f5c034p+0f);
  EXPECT_EQ(studentT975(1000000), 0x1.f5c05ap+0f);  // 1.9599663568
}

TEST(StudentT975, FallsWithTheDegreesOfFreedom) {
  float previous = studentT975(121);
  for (int64_t v = 122; v <= std::numeric_limits<int32_t>::max(); v += v / 50 + 1) {
    const float t = studentT975(static_cast<int32_t>(v));
    ASSERT_LE(t, previous) << v;
    ASSERT_GE(t, 0x1.f5c034p+0f) << v;
    previous = t;
  }
}

}  // namespace
