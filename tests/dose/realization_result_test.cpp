#include "dose/realization_result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dose/dose_response.h"
#include "math_error_expectation.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

RealizationResult evaluateOne(int32_t model, float a, float b, const std::vector<float>& doses) {
  return evaluateRealization(1, doses.data(), static_cast<int32_t>(doses.size()), ModelCode{model},
                             a, b);
}

void expectSameFloat(float actual, float expected) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << std::hexfloat << actual;
  } else {
    EXPECT_EQ(actual, expected) << std::hexfloat << actual << " expected " << expected;
    EXPECT_EQ(std::signbit(actual), std::signbit(expected));
  }
}

// Distance in units in the last place of float.
int64_t floatUlps(float actual, double exact) {
  const float nearest = static_cast<float>(exact);
  const double ulp = static_cast<double>(std::nextafter(nearest, inf) - nearest);
  return static_cast<int64_t>(std::llround(std::fabs(static_cast<double>(actual) - exact) / ulp));
}

// The expected result of n particles of one dose, computed step by step in
// the defined order from the particle's exponent x: float sum after every
// addition, mean and log10 in double, L rounded, RED from L (model 1) or
// from the double log10 (model 2).
RealizationResult uniformExpectation(int32_t model, float a, float b, double x, int32_t n) {
  float sum = 0.0f;
  for (int32_t p = 0; p < n; ++p) {
    sum = static_cast<float>(static_cast<double>(sum) + std::pow(10.0, x));
  }
  const double mean = static_cast<double>(sum) / n;
  const double logFraction = std::log10(mean);
  const float l = static_cast<float>(-logFraction);
  const double lD = l;
  const float red = model == 1 ? static_cast<float>(lD * lD * b + static_cast<double>(a) * lD)
                               : static_cast<float>((a - logFraction) / b);
  return RealizationResult{1, n, l, red};
}

TEST(EvaluateRealization, UniformDoseModel1GivesTheDoseInMilliJoulePerSquareCentimetre) {
  // A = 2, B = 0.5, 200 J/m^2: L = sqrt(44) - 2, RED = 20 mJ/cm^2.
  for (int32_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const RealizationResult result =
        evaluateOne(1, 2.0f, 0.5f, std::vector<float>(static_cast<std::size_t>(n), 200.0f));
    const RealizationResult expected =
        uniformExpectation(1, 2.0f, 0.5f, -(std::sqrt(44.0) - 2.0), n);
    EXPECT_EQ(result.realization, 1);
    EXPECT_EQ(result.particleCount, n);
    expectSameFloat(result.logInactivation, expected.logInactivation);
    expectSameFloat(result.red, expected.red);
    EXPECT_LE(floatUlps(result.logInactivation, std::sqrt(44.0) - 2.0), 2);
    EXPECT_LE(floatUlps(result.red, 20.0), 2);
  }
  const RealizationResult one = evaluateOne(1, 2.0f, 0.5f, {200.0f});
  expectSameFloat(one.logInactivation, 0x1.28872ap+2f);  // 4.6332498, the float above sqrt(44) - 2
  expectSameFloat(one.red, 0x1.400002p+4f);              // 20.000002, one float above 20
}

TEST(EvaluateRealization, UniformDoseModel2GivesTheDoseInJoulePerSquareMetre) {
  // A = 0.5, B = 0.02, 100 J/m^2: L = 1.5, RED = 100 J/m^2.
  for (int32_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    const RealizationResult result =
        evaluateOne(2, 0.5f, 0.02f, std::vector<float>(static_cast<std::size_t>(n), 100.0f));
    const RealizationResult expected =
        uniformExpectation(2, 0.5f, 0.02f, 0.5 - static_cast<double>(0.02f) * 100.0, n);
    EXPECT_EQ(result.particleCount, n);
    expectSameFloat(result.logInactivation, expected.logInactivation);
    expectSameFloat(result.red, expected.red);
    expectSameFloat(result.logInactivation, 1.5f);
    expectSameFloat(result.red, 100.0f);
  }
}

struct ResultRow {
  const char* name;
  int32_t model;
  float a;
  float b;
  std::vector<float> doses;
  float logInactivation;
  float red;
};

std::vector<float> oneThenSmall(bool smallFirst) {
  // A fraction of 1 and a thousand of 1e-8, each below half an ulp of 1.
  std::vector<float> doses(1000, 8.0f);
  doses.insert(smallFirst ? doses.end() : doses.begin(), 0.0f);
  return doses;
}

TEST(EvaluateRealization, ResultsFollowTheStatedRoundingPoints) {
  const ResultRow rows[] = {
      // Fractions 1e-1 and 1e-3: L = -log10(0.0505) = 1.2967, RED 129.67 < 200.
      {"unequal doses", 2, 0.0f, 0.01f, {100.0f, 300.0f}, 0x1.4bf518p+0f, 0x1.03577cp+7f},
      // 1e-44 is held as 7 * 2^-149, so L = RED = 44.0084 rather than 44.
      {"denormal fraction", 2, 0.0f, 1.0f, {44.0f}, 0x1.601124p+5f, 0x1.601124p+5f},
      // 10^-45.15 is just above 2^-150 and rounds up to 2^-149: L = 149 log10(2).
      {"smallest denormal", 2, 0.0f, 1.0f, {45.15f}, 0x1.66d3e8p+5f, 0x1.66d3e8p+5f},
      // After the 1 every 1e-8 is lost: mean 1/1001, L = log10(1001).
      {"small fractions after a large one", 2, 0.0f, 1.0f, oneThenSmall(false), 0x1.800e3ap+1f,
       0x1.800e3ap+1f},
      // Before it they add up to 1e-5 first: L = log10(1001 / 1.00001).
      {"small fractions before a large one", 2, 0.0f, 1.0f, oneThenSmall(true), 0x1.800e14p+1f,
       0x1.800e14p+1f},
      // 15, 25 and 30 mJ/cm^2 give 17.8 mJ/cm^2.
      {"model 1", 1, 2.0f, 0.5f, {150.0f, 250.0f, 300.0f}, 0x1.12b3fp+2f, 0x1.1cbccep+4f},
      {"model 1, exact root", 1, 2.0f, 0.5f, {100.0f}, 0x1.7311c2p+1f, 10.0f},
      // 10^39.999 overflows the float sum: L = -inf; RED (40 - inf) / B.
      {"overflowing sum, model 2", 2, 40.0f, 0.001f, {1.0f}, -inf, -inf},
      // x = 40: L = -inf and inf * inf * B + A * -inf is NaN.
      {"overflowing sum, model 1", 1, 100.0f, 1.0f, {-24000.0f}, -inf, nan},
      // Model 2 with B = 0 does not stop here: (A - P) / 0.
      {"model 2, B = 0, A = 0", 2, 0.0f, 0.0f, {5.0f, 7.0f}, -0.0f, nan},
      {"model 2, B = 0, A = 0.5", 2, 0.5f, 0.0f, {5.0f}, -0.5f, -inf},
  };
  for (const ResultRow& row : rows) {
    SCOPED_TRACE(row.name);
    const RealizationResult result = evaluateOne(row.model, row.a, row.b, row.doses);
    EXPECT_EQ(result.particleCount, static_cast<int32_t>(row.doses.size()));
    expectSameFloat(result.logInactivation, row.logInactivation);
    expectSameFloat(result.red, row.red);
  }
}

struct StopRow {
  const char* name;
  int32_t model;
  float a;
  float b;
  std::vector<float> doses;
  const MathStop& stop;
};

TEST(EvaluateRealization, StopsAtTheEdgesOfSqrtAndLog10) {
  const StopRow rows[] = {
      {"every fraction 1e-50 vanishes", 2, 0.0f, 1.0f, {50.0f, 50.0f, 50.0f}, log10Sing},
      {"10^-45.16 is below 2^-150", 2, 0.0f, 1.0f, {45.16f}, log10Sing},
      {"model code 3", 3, 2.0f, 0.5f, {200.0f}, log10Sing},
      {"model code 0", 0, 2.0f, 0.5f, {200.0f, 100.0f}, log10Sing},
      {"model code -1", -1, 2.0f, 0.5f, {200.0f}, log10Sing},
      {"zero particles", 1, 2.0f, 0.5f, {}, log10Domain},
      {"zero particles, model code 3", 3, 2.0f, 0.5f, {}, log10Domain},
      {"negative discriminant", 1, 1.0f, -1.0f, {10.0f}, sqrtDomain},
      {"negative discriminant at the second particle", 1, 1.0f, -1.0f, {1.0f, 10.0f}, sqrtDomain},
      {"model 1, B = 0, A < 0: x = -inf", 1, -2.0f, 0.0f, {200.0f}, log10Sing},
      {"model 1, B = 0, A > 0: x = NaN", 1, 2.0f, 0.0f, {200.0f}, log10Domain},
      {"model 1, B = 0, A = 0: x = NaN", 1, 0.0f, 0.0f, {200.0f}, log10Domain},
      {"NaN dose, model 2", 2, 0.0f, 1.0f, {nan}, log10Domain},
  };
  for (const StopRow& row : rows) {
    SCOPED_TRACE(row.name);
    expectMathStop([&] { evaluateOne(row.model, row.a, row.b, row.doses); }, row.stop);
  }
}

TEST(EvaluateRealization, TakesCountDosesAndNoMore) {
  // A column holds more slots than its realization fills; what lies beyond
  // the count (here doses that would change the RED) is never read.
  const std::vector<float> column = {100.0f, 300.0f, 1.0f, 1.0f};
  const RealizationResult second =
      evaluateRealization(2, column.data(), 2, ModelCode::Linear, 0.0f, 0.01f);
  EXPECT_EQ(second.realization, 2);
  EXPECT_EQ(second.particleCount, 2);
  expectSameFloat(second.red, 0x1.03577cp+7f);
}

// Weighted: sum(w * f) / sum(w) in double, stored as a single, then the
// same rounding points as the unweighted mean.
TEST(EvaluateWeightedRealization, WeighsEachSurvivingFraction) {
  const float doses[] = {100.0f, 300.0f, 50.0f};
  for (const int32_t model : {1, 2}) {
    const float a = model == 1 ? 18.5f : 0.05f;
    const float b = model == 1 ? 2.0f : 0.0085f;
    // A weight of 0 takes a particle out: the same as the one dose alone,
    // whose unweighted mean is its fraction stored as a single too.
    const float oneOut[] = {1.0f, 0.0f, 0.0f};
    const RealizationResult alone = evaluateRealization(1, doses, 1, ModelCode{model}, a, b);
    const RealizationResult weighted =
        evaluateWeightedRealization(1, doses, oneOut, 3, ModelCode{model}, a, b);
    expectSameFloat(weighted.logInactivation, alone.logInactivation);
    expectSameFloat(weighted.red, alone.red);
    EXPECT_EQ(weighted.particleCount, 3);
    // Weights scaled by a power of two give the same bits.
    const float some[] = {0.75f, 2.5f, 1.25f};
    const float doubled[] = {1.5f, 5.0f, 2.5f};
    const RealizationResult first =
        evaluateWeightedRealization(1, doses, some, 3, ModelCode{model}, a, b);
    const RealizationResult second =
        evaluateWeightedRealization(1, doses, doubled, 3, ModelCode{model}, a, b);
    expectSameFloat(first.red, second.red);
    // Step by step, as the contract says.
    double weightedSum = 0.0, weightSum = 0.0;
    for (int p = 0; p < 3; ++p) {
      weightedSum += static_cast<double>(some[p]) *
                     std::pow(10.0, survivalExponent(ModelCode{model}, a, b, doses[p]));
      weightSum += some[p];
    }
    const double logFraction =
        std::log10(static_cast<double>(static_cast<float>(weightedSum / weightSum)));
    const float l = static_cast<float>(-logFraction);
    const double lD = l;
    const float red = model == 1 ? static_cast<float>(lD * lD * b + static_cast<double>(a) * lD)
                                 : static_cast<float>((a - logFraction) / b);
    expectSameFloat(first.logInactivation, l);
    expectSameFloat(first.red, red);
  }
}

TEST(EvaluateWeightedRealization, NoWeightAtAllStopsAtTheLogarithm) {
  const float doses[] = {100.0f, 300.0f};
  const float none[] = {0.0f, 0.0f};
  expectMathStop([&] { evaluateWeightedRealization(1, doses, none, 2, ModelCode{1}, 18.5f, 2.0f); },
                 log10Domain);
}

}  // namespace
