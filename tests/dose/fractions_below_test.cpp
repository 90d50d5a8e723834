/*
 * Checks the share of particles whose dose lies below given limits, per realization and pooled
 * over them. Doses are held in J/m^2 while limits are in mJ/cm^2, so the tests first pin the
 * stored dose at which a limit is reached, then small hand-worked tables, then a large sampled run
 * against a plain loop that converts each dose.
 */
#include "dose/fractions_below.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dose/dose_unit.h"
#include "sampled_run.h"

namespace {

TEST(FractionsBelow, TheThresholdIsWhereTheDivisionByTenReachesTheDose) {
  // 9.1f / 10 = 0.91000004 reaches 0.91; the float below 9.1f,
  // 0x1.233332p+3 = 9.0999994, gives 0.90999994.
  EXPECT_EQ(storedDoseFrom(0.91), 9.1f);
  EXPECT_LT(inUnit(0x1.233332p+3f, DoseUnit::MilliJoulePerSquareCentimetre), 0.91);
  EXPECT_EQ(storedDoseFrom(1.0), 10.0f);
  EXPECT_EQ(storedDoseFrom(0.0), -0.0f);
  // The stored dose would have to be about 1e40, beyond the largest finite float, so only infinity
  // reaches this limit.
  EXPECT_EQ(storedDoseFrom(1e39), INFINITY);
}

TEST(FractionsBelow, CountsAndWeightsBelowEachDose) {
  // Doses 2, 4, ..., 20 mJ/cm^2 in one realization, 5 and 50 in another.
  SampledRun run;
  std::vector<float> first;
  for (int k = 1; k <= 10; ++k) first.push_back(static_cast<float>(20 * k));
  run.doses = {first, {50.0f, 500.0f}};
  const std::vector<std::vector<double>> rows =
      fractionsBelow(run.columns(), {5.0, 10.0, 100.0}, 2);
  ASSERT_EQ(rows.size(), 3u);
  // 2 and 4 below 5; below 10 the four up to 8, not 10 itself.
  EXPECT_EQ(rows[0], (std::vector<double>{0.2, 0.4, 1.0}));
  EXPECT_EQ(rows[1], (std::vector<double>{0.0, 0.5, 1.0}));
  // The last row pools particles rather than averaging rows: 2 of 10 and 0 of 2 make 2/12, not
  // 0.1.
  EXPECT_EQ(rows[2], (std::vector<double>{2.0 / 12.0, 5.0 / 12.0, 1.0}));

  run.weights = {std::vector<float>(10, 1.0f), {3.0f, 1.0f}};
  const std::vector<std::vector<double>> weighted = fractionsBelow(run.columns(), {10.0}, 1);
  EXPECT_EQ(weighted[1], (std::vector<double>{0.75}));
  // Pooled weight below 10 is 4 + 3 = 7, out of 10 + 4 = 14.
  EXPECT_EQ(weighted[2], (std::vector<double>{7.0 / 14.0}));
  // No weight at all: no fraction.
  run.weights = {std::vector<float>(10, 1.0f), {0.0f, 0.0f}};
  EXPECT_TRUE(std::isnan(fractionsBelow(run.columns(), {10.0}, 1)[1][0]));
}

TEST(FractionsBelow, TheSameAsDividingEveryDoseAtEveryThreadCount) {
  SampledRun run = logUniformRun(6, 20000, 0.5, 5000.0, 5);
  addWeights(run, 6);
  const std::vector<double> doses = {0.91, 3.0, 16.0, 40.0, 120.5};
  for (const bool weighted : {false, true}) {
    SampledRun sampled = run;
    // Empty weights select plain counting, matched by the weight of 1.0 in the loop below.
    if (!weighted) sampled.weights.clear();
    const std::vector<std::vector<double>> one = fractionsBelow(sampled.columns(), doses, 1);
    EXPECT_EQ(fractionsBelow(sampled.columns(), doses, 7), one);
    for (std::size_t r = 0; r < run.doses.size(); ++r) {
      for (std::size_t t = 0; t < doses.size(); ++t) {
        double below = 0.0;
        double total = 0.0;
        for (std::size_t p = 0; p < run.doses[r].size(); ++p) {
          const double weight = weighted ? run.weights[r][p] : 1.0;
          total += weight;
          if (inUnit(run.doses[r][p], DoseUnit::MilliJoulePerSquareCentimetre) < doses[t])
            below += weight;
        }
        // Compared exactly, with no tolerance; the pooled row is outside this loop.
        EXPECT_EQ(one[r][t], below / total) << r << " " << t;
      }
    }
  }
}

}  // namespace
