#include "dose/dose_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "math_error_expectation.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Comparing bits keeps -0.0 apart from 0.0, which == would call equal.
uint64_t bitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Equal as bit patterns, except that any NaN matches any NaN.
void expectSameDouble(double actual, double expected) {
  // Tests the expected value, not the actual one: a NaN that turns up where a number is due still
  // fails on its bits.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << std::hexfloat << actual;
  } else {
    EXPECT_EQ(bitsOf(actual), bitsOf(expected))
        << std::hexfloat << actual << " expected " << expected;
  }
}

struct ExponentRow {
  int32_t model;
  float a;
  float b;
  float dose;
  double expected;
};

const ExponentRow exponentRows[] = {
    // Uniform-dose example of model 1: -(sqrt(44) - 2), exact in double.
    {1, 2.0f, 0.5f, 200.0f, -0x1.2887293fd6f34p+2},
    // Operation order: (D/10)*(4B) added to A*A, /(2B). Grouping the
    // product as (4*B*D)/10, D*(4B)/10 or D*B*0.4 gives -0x1.9df2a69c7f621p+1.
    {1, 4.4f, 0.59f, 204.0f, -0x1.9df2a69c7f61ep+1},
    // Model 1, B = 0: 0/0 for A >= 0; -(4/0) for A < 0.
    {1, 2.0f, 0.0f, 200.0f, nan},
    {1, 0.0f, 0.0f, 200.0f, nan},
    {1, -2.0f, 0.0f, 200.0f, -inf},
    // Model 1 at dose 0: -(A - A)/(2B) is -0.
    {1, 2.0f, 0.5f, 0.0f, -0.0},
    // Model 2: A - B*D with the float 0.02f and 0.01f (slightly below).
    {2, 0.5f, 0.02f, 100.0f, -0x1.7fffff4000000p+0},
    {2, 0.0f, 0.01f, 100.0f, -0x1.ffffff4000000p-1},
    {2, 0.0f, 0.01f, 300.0f, -0x1.7fffff7000000p+1},
    {2, 1.5f, 0.25f, -8.0f, 3.5},
    {2, 0.5f, 0.0f, 100.0f, 0.5},
    {2, 0.0f, 1.0f, 50.0f, -50.0},
    {2, 0.0f, 1.0f, std::numeric_limits<float>::infinity(), -inf},
};

TEST(SurvivalExponent, FollowsTheModelsOperationByOperation) {
  for (const ExponentRow& row : exponentRows) {
    SCOPED_TRACE(testing::Message()
                 << "model " << row.model << " A " << row.a << " B " << row.b << " D " << row.dose);
    expectSameDouble(survivalExponent(ModelCode{row.model}, row.a, row.b, row.dose), row.expected);
  }
}

TEST(SurvivalExponent, UniformDoseExponentIsTheMathematicalValue) {
  EXPECT_NEAR(survivalExponent(ModelCode::Quadratic, 2.0f, 0.5f, 200.0f), -(std::sqrt(44.0) - 2.0),
              1e-15);
  // 0.02f lies below 0.02, which shifts the result by about 4.5e-8; hence a wider tolerance than
  // above, where the inputs are exact in float.
  EXPECT_NEAR(survivalExponent(ModelCode::Linear, 0.5f, 0.02f, 100.0f), -1.5, 1e-7);
}

struct DomainRow {
  float a;
  float b;
  float dose;
};

TEST(SurvivalExponent, NegativeDiscriminantStopsInSqrt) {
  // In the third row the NaN dose makes the discriminant NaN, which has to stop just as a negative
  // one does.
  const DomainRow rows[] = {
      {1.0f, -1.0f, 10.0f},  // 1 + 1 * (-4) = -3
      {1.0f, 1.0f, -30.0f},  // 1 + (-3) * 4 = -11
      {0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN()},
      // 0.1f lies above 0.1, so 1 + (-2.5) * (4 * 0.1f) is about -1.5e-8.
      {1.0f, 0.1f, -25.0f},
  };
  for (const DomainRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "A " << row.a << " B " << row.b << " D " << row.dose);
    expectMathStop([&] { survivalExponent(ModelCode::Quadratic, row.a, row.b, row.dose); },
                   sqrtDomain);
  }
}

// 0.125f is exact, unlike 0.1f above, so the discriminant is exactly 0 and sits right on the edge
// of the stop.
TEST(SurvivalExponent, NegativeDoseDownToAZeroDiscriminantDoesNotStop) {
  // 1 + (-2) * 0.5 = 0: -(sqrt(0) - 1) / 0.25 = 4.
  expectSameDouble(survivalExponent(ModelCode::Quadratic, 1.0f, 0.125f, -20.0f), 4.0);
}

struct CheckedRow {
  double argument;
  double expected;  // when the call does not stop
  // Null when the call has to return; when set, expected is not looked at.
  const MathStop* stop;
};

TEST(CheckedSqrt, StopsOnNegativeAndNaN) {
  const CheckedRow rows[] = {
      {4.0, 2.0, nullptr},
      {2.0, 0x1.6a09e667f3bcdp+0, nullptr},
      {0.0, 0.0, nullptr},
      {-0.0, -0.0, nullptr},  // sign kept, no stop
      {inf, inf, nullptr},
      {0x0.0000000000001p-1022, 0x1p-537, nullptr},
      {-1.0, 0.0, &sqrtDomain},
      {-0x0.0000000000001p-1022, 0.0, &sqrtDomain},  // the negative number nearest to 0
      {-inf, 0.0, &sqrtDomain},
      {nan, 0.0, &sqrtDomain},
      {-nan, 0.0, &sqrtDomain},
  };
  for (const CheckedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << row.argument);
    if (row.stop != nullptr) {
      expectMathStop([&] { checkedSqrt(row.argument); }, *row.stop);
    } else {
      expectSameDouble(checkedSqrt(row.argument), row.expected);
    }
  }
}

// Both zeros are the SING case, while negative numbers and NaN are the DOMAIN case, so a single
// test for x <= 0 could not tell the kinds apart.
TEST(CheckedLog10, StopsOnZeroNegativeAndNaN) {
  const CheckedRow rows[] = {
      {1000.0, 3.0, nullptr},
      {1.0, 0.0, nullptr},
      {0.5, -0x1.34413509f79ffp-2, nullptr},
      {inf, inf, nullptr},
      {0x0.0000000000001p-1022, -0x1.434e6420f4374p+8, nullptr},  // -323.306...
      {0.0, 0.0, &log10Sing},
      {-0.0, 0.0, &log10Sing},
      {-1.0, 0.0, &log10Domain},
      {-0x0.0000000000001p-1022, 0.0, &log10Domain},
      {-inf, 0.0, &log10Domain},
      {nan, 0.0, &log10Domain},
  };
  for (const CheckedRow& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << row.argument);
    if (row.stop != nullptr) {
      expectMathStop([&] { checkedLog10(row.argument); }, *row.stop);
    } else {
      expectSameDouble(checkedLog10(row.argument), row.expected);
    }
  }
}

TEST(PowerOfTen, NeverStopsAndKeepsItsDomainBehaviour) {
  // Overflow has to come back as inf, underflow as 0 and NaN as NaN. At -320 the result is 2024 *
  // 2^-1074, about 1e-320, where few significant bits are left.
  const struct {
    double x;
    double expected;
  } rows[] = {
      {0.0, 1.0},
      {1.0, 10.0},
      {22.0, 1e22},  // the largest power of ten exact in double
      {-1.0, 0x1.999999999999ap-4},
      {0.5, 0x1.94c583ada5b53p+1},
      {308.25, 0x1.fa788589d81d3p+1023},  // 1.778e308, near the top of the range
      {308.5, inf},                       // overflow
      {-320.0, 0x0.00000000007e8p-1022},  // denormal
      {-400.0, 0.0},                      // underflow
      {inf, inf},
      {-inf, 0.0},
      {nan, nan},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << row.x);
    expectSameDouble(powerOfTen(row.x), row.expected);
  }
}

}  // namespace

namespace {

// A file whose doses are mJ/cm^2: model 1 takes the dose as it is, where a
// J/m^2 file's is divided by 10 first, and model 2 multiplies it by 10.
TEST(SurvivalExponent, ADoseReadAsMilliJoulePerSquareCentimetreIsConvertedOnlyWhereTheModelAsks) {
  constexpr DoseUnit milli = DoseUnit::MilliJoulePerSquareCentimetre;
  // 20 mJ/cm^2 is 200 J/m^2: the same exponent as the uniform example.
  expectSameDouble(survivalExponent(ModelCode::Quadratic, 2.0f, 0.5f, 20.0f, milli),
                   -0x1.2887293fd6f34p+2);
  // 20.4 mJ/cm^2: the float is taken as it is, not after a division.
  const double d = static_cast<double>(20.4f);
  const double root = std::sqrt(static_cast<double>(4.4f) * 4.4f + d * (0.59f * 4.0));
  expectSameDouble(survivalExponent(ModelCode::Quadratic, 4.4f, 0.59f, 20.4f, milli),
                   -((root - static_cast<double>(4.4f)) / (static_cast<double>(0.59f) * 2.0)));
  // Model 2 on 10 mJ/cm^2 = 100 J/m^2.
  expectSameDouble(survivalExponent(ModelCode::Linear, 0.5f, 0.02f, 10.0f, milli),
                   -0x1.7fffff4000000p+0);
  expectSameDouble(survivalExponent(ModelCode::Linear, 0.0f, 0.01f, 30.0f, milli),
                   -0x1.7fffff7000000p+1);
}

}  // namespace
