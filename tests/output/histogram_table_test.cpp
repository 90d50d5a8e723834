#include "output/histogram_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Doses 10 to 100 J/m^2 in steps of 10, on 3 bins asked for.
DosePicture tenDoses(DoseUnit unit, HistogramAxis axis) {
  DosePicture picture;
  picture.unit = unit;
  picture.histograms.binsAsked = 3;
  picture.histograms.axis = axis;
  std::vector<float> doses;
  for (int k = 1; k <= 10; ++k) doses.push_back(static_cast<float>(10 * k));
  DoseDistribution order;
  order.particles = 10;
  order.min = 10.0f;
  order.p25 = 30.0f;
  order.p75 = 80.0f;
  order.max = 100.0f;
  addParticleFile(picture.histograms, doses.data(), doses.size(), order);
  picture.files.push_back({"a,b.dpm", 10, 55.0, 0.0});
  return picture;
}

TEST(HistogramTable, EachBinItsEdgesCountsAndCumulativeFraction) {
  EXPECT_EQ(histogramHeader(false),
            "particle_file,unit,bin,dose_low,dose_high,particles,fraction,cumulative\r\n");
  // Bins of 30 widened by one step of a double, so that 100 lies inside the
  // last: 10 + 30.000000000000004 k rounds to 40 and 70, and to the double
  // after 100 at the top. 10, 20, 30 in the first bin.
  EXPECT_EQ(histogramRecords(tenDoses(DoseUnit::JoulePerSquareMetre, HistogramAxis::Chosen), false),
            "\"a,b.dpm\",J/m^2,1,10,40,3,0.3,0.3\r\n"
            "\"a,b.dpm\",J/m^2,2,40,70,3,0.3,0.6\r\n"
            "\"a,b.dpm\",J/m^2,3,70,100.00000000000001,4,0.4,1\r\n");
}

TEST(HistogramTable, OnTheLogarithmicGridInThePicturesUnit) {
  const std::vector<std::vector<std::string>> rows = histogramFields(
      tenDoses(DoseUnit::MilliJoulePerSquareCentimetre, HistogramAxis::Logarithmic), false);
  ASSERT_EQ(rows.size(), 3u);
  // log10 10..100 in thirds: 1, 2.15, 4.64, 10 mJ/cm^2.
  EXPECT_EQ(rows[0][1], "mJ/cm^2");
  EXPECT_EQ(rows[0][3], "1");
  EXPECT_EQ(rows[0][4].substr(0, 6), "2.1544");
  EXPECT_EQ(rows[1][4].substr(0, 6), "4.6415");
  EXPECT_EQ(rows[2][4].substr(0, 4), "10.0");
  // 10 and 20 below 21.5, 30 and 40 below 46.4, the six others above.
  EXPECT_EQ(rows[0][5], "2");
  EXPECT_EQ(rows[1][5], "2");
  EXPECT_EQ(rows[2][5], "6");
  EXPECT_EQ(rows[2][7], "1");
}

TEST(HistogramTable, WeightedBinsGiveTheirWeight) {
  DosePicture picture;
  const float doses[] = {10.0f, 20.0f, 90.0f, 100.0f};
  const float weights[] = {1.0f, 1.0f, 0.5f, 1.5f};
  picture.histograms.binsAsked = 2;
  DoseDistribution order;
  order.particles = 4;
  order.min = 10.0f;
  order.p25 = 10.0f;
  order.p75 = 90.0f;
  order.max = 100.0f;
  addParticleFile(picture.histograms, doses, 4, order, weights);
  picture.files.push_back({"w.dpm", 4, 0.0, 4.0});
  EXPECT_EQ(histogramHeader(true),
            "particle_file,unit,bin,dose_low,dose_high,particles,weight,fraction,cumulative\r\n");
  EXPECT_EQ(histogramRecords(picture, true),
            "w.dpm,J/m^2,1,10,55.00000000000001,2,2,0.5,0.5\r\n"
            "w.dpm,J/m^2,2,55.00000000000001,100.00000000000001,2,2,0.5,1\r\n");
}

}  // namespace
