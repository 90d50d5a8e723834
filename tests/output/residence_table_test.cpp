/*
 * Checks the CSV header and records of the residence times, character for character, including the
 * CRLF line ends.
 */
#include "output/residence_table.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ResidenceTable, TheTimesOfARowWithTheirColumnAndUnit) {
  EXPECT_EQ(residenceHeader(),
            "particle_file,realization,particles,column,unit,time_min,time_p10,time_p50,time_p90,"
            "time_max,time_mean\r\n");
  DoseDistribution times;
  times.particles = 300;
  times.min = 1.5f;
  times.p10 = 2.25f;
  times.p50 = 3.0f;
  times.p90 = 6.5f;
  times.max = 12.0f;
  times.mean = 3.4133333333333336;
  EXPECT_EQ(residenceRecord("output.dpm", "all", times, "time", "s"),
            "output.dpm,all,300,time,s,1.5,2.25,3,6.5,12,3.4133333333333336\r\n");
  // A row without particles keeps its count of 0, its column and its unit, but leaves the six
  // times blank, so the NaN mean is never printed.
  DoseDistribution none;
  none.mean = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(residenceRecord("output.dpm", "2", none, "residence time", "min"),
            "output.dpm,2,0,residence time,min,,,,,,\r\n");
}

}  // namespace
