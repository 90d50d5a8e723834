#include "dose/red_bias.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "dose/realization_result.h"

namespace {

constexpr ModelCode quadratic = ModelCode::Quadratic;
constexpr ModelCode linear = ModelCode::Linear;

// A first-order curve of D10 (mJ/cm^2) is model 2 with A = 0 and
// B = 1 / (10 D10) per J/m^2.
float firstOrderB(double d10) { return static_cast<float>(1.0 / (10.0 * d10)); }

// Doses in mJ/cm^2, stored as the particle file stores them (J/m^2).
std::vector<float> stored(const std::vector<double>& milliJoules) {
  std::vector<float> doses;
  for (const double dose : milliJoules) doses.push_back(static_cast<float>(dose * 10.0));
  return doses;
}

float redOf(const std::vector<float>& doses, const std::vector<float>& weights, ModelCode model,
            float a, float b) {
  const auto n = static_cast<int32_t>(doses.size());
  return weights.empty()
             ? evaluateRealization(1, doses.data(), n, model, a, b).red
             : evaluateWeightedRealization(1, doses.data(), weights.data(), n, model, a, b).red;
}

// Within a few units in the last place of a float of the exact figure.
void expectFigure(double actual, double exact) {
  EXPECT_NEAR(actual, exact, 4.0 * std::ldexp(1.0, std::ilogb(exact) - 23)) << actual;
}

// Cases whose REDs follow from the formulas alone: the mean surviving
// fraction 10^(-L) of the doses, L back through the curve.
TEST(RedBias, ConstructedCasesGiveTheirFigures) {
  const struct {
    const char* name;
    std::vector<double> doses;  // mJ/cm^2
    std::vector<float> weights;
    ModelCode model;
    float a;
    float b;
    double red;  // mJ/cm^2
    double sensitivity;
  } cases[] = {
      {"10 and 30, first order D10 = 20",
       {10, 30},
       {},
       linear,
       0.0f,
       firstOrderB(20),
       15.1927462,
       20.0},
      {"10 and 30, first order D10 = 5",
       {10, 30},
       {},
       linear,
       0.0f,
       firstOrderB(5),
       11.5049328,
       5.0},
      {"5 to 80, first order D10 = 20",
       {5, 10, 20, 40, 80},
       {},
       linear,
       0.0f,
       firstOrderB(20),
       14.0783809,
       20.0},
      {"5 to 80, first order D10 = 5",
       {5, 10, 20, 40, 80},
       {},
       linear,
       0.0f,
       firstOrderB(5),
       8.28591323,
       5.0},
      {"10 and 30 weighted 3 : 1, D10 = 20",
       {10, 30},
       {3.0f, 1.0f},
       linear,
       0.0f,
       firstOrderB(20),
       12.2139659,
       20.0},
      // D = 15 L + 2 L^2: the sensitivity at the RED is 15 + 2 L.
      {"10, 20 and 40 on D = 15 L + 2 L^2",
       {10, 20, 40},
       {},
       quadratic,
       15.0f,
       2.0f,
       16.4640796,
       16.9434188},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    const float red = redOf(stored(one.doses), one.weights, one.model, one.a, one.b);
    expectFigure(redInMilliJoules(red, one.model), one.red);
    const std::optional<float> sensitivity = sensitivityOf(red, one.model, one.a, one.b);
    ASSERT_TRUE(sensitivity.has_value());
    expectFigure(*sensitivity, one.sensitivity);
  }
}

TEST(RedBias, TheResistantOrganismsRedOverTheSensitiveOnes) {
  const std::vector<float> doses = stored({10, 30});
  const float ms2 = redOf(doses, {}, linear, 0.0f, firstOrderB(20));
  const float target = redOf(doses, {}, linear, 0.0f, firstOrderB(5));
  // 15.1927462 / 11.5049328, in mJ/cm^2 whatever unit each RED is in.
  expectFigure(*redBiasOf(ms2, linear, target, linear), 1.32054193);
  expectFigure(*redBiasOf(ms2, linear, 11.5049328f, quadratic), 1.32054193);
  EXPECT_EQ(*redBiasOf(ms2, linear, ms2, linear), 1.0f);
  EXPECT_FALSE(redBiasOf(ms2, linear, 0.0f, quadratic).has_value());
  EXPECT_FALSE(redBiasOf(INFINITY, quadratic, 1.0f, quadratic).has_value());
}

TEST(RedBias, NoSensitivityWithoutALogInactivationAboveZero) {
  // Model 2 with A = 1: a RED of 50 J/m^2 at B = 0.02 gives L = 0.
  EXPECT_FALSE(sensitivityOf(50.0f, linear, 1.0f, 0.02f).has_value());
  EXPECT_FALSE(sensitivityOf(0.0f, quadratic, 17.5f, 1.5f).has_value());
  EXPECT_FALSE(sensitivityOf(NAN, quadratic, 17.5f, 1.5f).has_value());
  // A quadratic whose root the RED lies beyond: A^2 + 4 B RED < 0.
  EXPECT_FALSE(sensitivityOf(100.0f, quadratic, 1.0f, -1.0f).has_value());
}

// Under a first-order curve and under a quadratic with A and B above 0 the
// mean surviving fraction is at least the fraction of the mean dose (the
// curve of the fraction is convex in the dose), so the RED never exceeds
// the mean dose, and equals it only where every dose is the same.
TEST(RedBias, TheRedNeverExceedsTheMeanDose) {
  std::mt19937_64 generator(2024);
  const struct {
    ModelCode model;
    float a;
    float b;
  } curves[] = {{linear, 0.0f, firstOrderB(20)},
                {linear, 0.0f, firstOrderB(5)},
                {quadratic, 17.5f, 1.5f},
                {quadratic, 4.2f, 0.11f},
                {quadratic, 15.0f, 2.0f}};
  for (const auto& curve : curves) {
    for (int trial = 0; trial < 200; ++trial) {
      const std::size_t n = 2 + generator() % 40;
      std::vector<double> doses;
      for (std::size_t p = 0; p < n; ++p)
        doses.push_back(1.0 + static_cast<double>(generator() % 10000) / 100.0);
      doses[1] = doses[0] * 1.5;  // never all equal
      double mean = 0.0;
      for (const double dose : doses) mean += dose / static_cast<double>(n);
      const double red =
          redInMilliJoules(redOf(stored(doses), {}, curve.model, curve.a, curve.b), curve.model);
      ASSERT_LT(red, mean) << trial;
      // All the doses equal: the RED is that dose, up to the float roundings.
      const std::vector<double> same(n, doses[0]);
      const double uniform =
          redInMilliJoules(redOf(stored(same), {}, curve.model, curve.a, curve.b), curve.model);
      ASSERT_NEAR(uniform / doses[0], 1.0, 1e-5) << trial;
    }
  }
}

}  // namespace
