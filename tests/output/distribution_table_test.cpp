#include "output/distribution_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Stored doses 0.1 (the float nearest), 2.5 and 7, as a three-particle
// realization selects them.
DoseDistribution threeParticles(double mean) {
  DoseDistribution row;
  // p25 and p75 are filled in below although the table has no column for them.
  row.particles = 3;
  row.min = row.p05 = row.p10 = row.p25 = 0x1.99999ap-4f;
  row.p50 = 2.5f;
  row.p75 = row.p90 = row.p95 = row.max = 7.0f;
  row.mean = mean;
  return row;
}

TEST(DistributionTable, HeaderNamesTheColumnsInOrder) {
  EXPECT_EQ(distributionHeader(),
            "settings,realization,particles,dose_min,dose_p05,dose_p10,dose_p50,dose_p90,"
            "dose_p95,dose_max,dose_mean,red,red_to_mean\r\n");
}

TEST(DistributionTable, JoulesPerSquareMetreKeepTheStoredFloats) {
  // red_to_mean = 1.9f / 3.2 in double.
  EXPECT_EQ(distributionRecord("run.txt", "1", threeParticles(3.2), DoseUnit::JoulePerSquareMetre,
                               0x1.e66666p+0f),
            "run.txt,1,3,0.1,0.1,0.1,2.5,7,7,7,3.2,1.9,0.5937499925494194\r\n");
}

TEST(DistributionTable, MillijoulesPerSquareCentimetreAreTheSinglesNearestTheQuotients) {
  // 0.1f / 10 is 0.010000000149011612 in double, nearest the single 0.01;
  // 2.5 / 10 and 7 / 10 are the singles 0.25 and 0.7; the mean stays a
  // double. The name is quoted for its comma.
  EXPECT_EQ(distributionRecord("a,b.txt", "all", threeParticles(0.32),
                               DoseUnit::MilliJoulePerSquareCentimetre, 0x1.e66666p+0f),
            "\"a,b.txt\",all,3,0.01,0.01,0.01,0.25,0.7,0.7,0.7,0.32,1.9,5.937499925494194\r\n");
}

// The count is written as 0 and the RED still appears. The eight dose columns and the ratio stay
// empty but keep their commas, so the columns do not shift.
TEST(DistributionTable, ARowWithoutParticlesLeavesItsDosesEmpty) {
  DoseDistribution empty;
  empty.mean = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(distributionRecord("run.txt", "2", empty, DoseUnit::JoulePerSquareMetre, 40.0f),
            "run.txt,2,0,,,,,,,,,40,\r\n");
}

TEST(DistributionTable, ARedThatIsNotFiniteShowsAsSuch) {
  // The NaN carries over into the ratio, while the doses and the mean are written as usual.
  EXPECT_EQ(distributionRecord("run.txt", "1", threeParticles(3.2), DoseUnit::JoulePerSquareMetre,
                               -std::numeric_limits<float>::quiet_NaN()),
            "run.txt,1,3,0.1,0.1,0.1,2.5,7,7,7,3.2,nan,nan\r\n");
}

}  // namespace
