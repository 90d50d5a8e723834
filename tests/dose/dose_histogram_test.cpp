#include "dose/dose_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace {

struct BinRow {
  double range;
  double iqr;
  int64_t n;
  int32_t bins;
};

TEST(FreedmanDiaconisBins, CeilingOfRangeOverWidthWithinTenToHundred) {
  const BinRow rows[] = {
      {10.0, 1.0, 1000, 50},   // width 2 * 1 / 10
      {10.5, 1.0, 8, 11},      // width 1: 10.5 rounds up
      {10.0, 1.0, 8, 10},      // exactly 10
      {99.0, 1.0, 8, 99},      {100.5, 1.0, 8, 100},  // 101 held at 100
      {10.0, 1.0, 1, 10},      // 5 raised to 10
      {1.0, 1.0, 1000000000, 100},
      {5.0, 0.0, 50, 100},     // equal doses with outliers
      {0.0, 0.0, 50, 10},      // a single value
  };
  for (const BinRow& row : rows)
    EXPECT_EQ(freedmanDiaconisBins(row.range, row.iqr, row.n), row.bins)
        << row.range << " " << row.iqr << " " << row.n;
}

TEST(WantsLogAxis, PositiveDosesSpanningMoreThanAHundredfold) {
  EXPECT_FALSE(wantsLogAxis(1.0, 100.0));  // exactly 100 does not exceed it
  EXPECT_TRUE(wantsLogAxis(1.0, 0x1.9000000000001p+6));  // the double after 100
  EXPECT_TRUE(wantsLogAxis(0.5, 60.0));
  EXPECT_FALSE(wantsLogAxis(0.0, 1e6));
  EXPECT_FALSE(wantsLogAxis(-1.0, 1e6));
}

TEST(BinIndex, TheEdgesDecideWhereTheQuotientRoundsAcrossThem) {
  const BinGrid grid{0.0, 0.1};
  // 1.7 / 0.1 rounds to 17, but edge 17 is 17 * 0.1 = 1.7000000000000002.
  EXPECT_EQ(binIndex(grid, 1.7), 16);
  EXPECT_EQ(binIndex(grid, binEdge(grid, 17)), 17);
  EXPECT_EQ(binIndex(grid, -0.05), -1);
  std::mt19937 random(3);
  std::uniform_real_distribution<double> pick(-50.0, 50.0);
  for (int i = 0; i < 100000; ++i) {
    const double x = pick(random);
    const int64_t k = binIndex(grid, x);
    ASSERT_LE(binEdge(grid, k), x);
    ASSERT_GT(binEdge(grid, k + 1), x);
  }
}

DoseDistribution orderOf(std::vector<float> doses) {
  return describeDoses(doses.data(), doses.size(), DoseUnit::JoulePerSquareMetre);
}

void addFile(DoseHistograms& histograms, const std::vector<float>& doses) {
  addParticleFile(histograms, DoseSequence({{doses.data(), static_cast<int32_t>(doses.size())}}),
                  orderOf(doses));
}

std::vector<float> range(int from, int to, float step = 1.0f) {
  std::vector<float> doses;
  for (int i = from; i <= to; ++i) doses.push_back(static_cast<float>(i) * step);
  return doses;
}

// The counts each file would have if counted afresh on the final grid.
void expectCountsOfTheFinalGrid(const GridHistogram& histogram,
                                const std::vector<std::vector<float>>& files, bool logarithmic) {
  ASSERT_EQ(histogram.files.size(), files.size());
  EXPECT_LE(histogram.high - histogram.low + 1, mostBins);
  EXPECT_GE(histogram.high - histogram.low + 1, fewestBins);
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileCounts& counts = histogram.files[f];
    std::vector<int64_t> fresh(counts.counts.size(), 0);
    for (const float dose : files[f]) {
      const double x = logarithmic ? std::log10(static_cast<double>(dose)) : dose;
      const int64_t k = binIndex(histogram.grid, x) - counts.first;
      ASSERT_GE(k, 0);
      ASSERT_LT(k, static_cast<int64_t>(fresh.size()));
      ++fresh[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(counts.counts, fresh) << "file " << f;
    EXPECT_GE(counts.first, histogram.low);
    EXPECT_LE(counts.first + static_cast<int64_t>(counts.counts.size()) - 1, histogram.high);
  }
}

TEST(AddParticleFile, TheFirstFileSpansItsBinsFromItsLowestToItsHighestDose) {
  // 1..100: IQR 75 - 25, width 2 * 50 / 100^(1/3) = 21.5, 5 bins raised to
  // 10 of width 9.9; 100 falls in the last bin, not beyond it.
  DoseHistograms histograms;
  addFile(histograms, range(1, 100));
  const GridHistogram& linear = histograms.linear;
  EXPECT_EQ(linear.grid.origin, 1.0);
  EXPECT_NEAR(linear.grid.width, 9.9, 1e-12);
  EXPECT_EQ(linear.low, 0);
  EXPECT_EQ(linear.high, 9);
  EXPECT_EQ(linear.files[0].counts, std::vector<int64_t>(10, 10));
  EXPECT_FALSE(usesLogAxis(histograms));  // 100 / 1 does not exceed 100
  expectCountsOfTheFinalGrid(histograms.logarithmic, {range(1, 100)}, true);
}

TEST(AddParticleFile, ALaterFileReachingFarBeyondMergesBinsExactly) {
  const std::vector<std::vector<float>> files = {range(1, 100), range(150, 250),
                                                 range(1, 2000, 1.0f)};
  DoseHistograms histograms;
  for (const auto& doses : files) addFile(histograms, doses);
  // Width 9.9, doubled twice: 1999 / 39.6 needs 51 bins.
  EXPECT_NEAR(histograms.linear.grid.width, 39.6, 1e-12);
  EXPECT_EQ(histograms.linear.high - histograms.linear.low + 1, 51);
  expectCountsOfTheFinalGrid(histograms.linear, files, false);
  expectCountsOfTheFinalGrid(histograms.logarithmic, files, true);
  EXPECT_TRUE(usesLogAxis(histograms));  // 2000 / 1
  EXPECT_EQ(histograms.lowest, 1.0f);
  EXPECT_EQ(histograms.highest, 2000.0f);
}

TEST(AddParticleFile, FilesBelowTheFirstAndFarAwayKeepAtMostAHundredBins) {
  std::mt19937 random(11);
  std::vector<std::vector<float>> files;
  for (const auto& [low, high] : {std::pair{100.0f, 101.0f}, std::pair{0.001f, 0.002f},
                                  std::pair{5e30f, 6e30f}}) {
    std::uniform_real_distribution<float> pick(low, high);
    std::vector<float> doses(500);
    for (float& d : doses) d = pick(random);
    files.push_back(doses);
  }
  DoseHistograms histograms;
  for (const auto& doses : files) addFile(histograms, doses);
  expectCountsOfTheFinalGrid(histograms.linear, files, false);
  expectCountsOfTheFinalGrid(histograms.logarithmic, files, true);
}

TEST(AddParticleFile, EqualDosesGetTenBinsAroundThem) {
  DoseHistograms histograms;
  addFile(histograms, std::vector<float>(7, 20.0f));
  EXPECT_EQ(binIndex(histograms.linear.grid, 20.0) - histograms.linear.files[0].first, 0);
  EXPECT_EQ(histograms.linear.files[0].counts, std::vector<int64_t>{7});
  EXPECT_EQ(binIndex(histograms.linear.grid, 20.0), 5);
  EXPECT_NEAR(binEdge(histograms.linear.grid, 10) - binEdge(histograms.linear.grid, 0), 4.0,
              1e-12);
}

TEST(AddParticleFile, ADoseOfZeroOrBelowRulesOutTheLogAxis) {
  DoseHistograms histograms;
  addFile(histograms, range(1, 1000));
  EXPECT_TRUE(usesLogAxis(histograms));
  addFile(histograms, range(0, 10));
  EXPECT_FALSE(histograms.logarithmicKept);
  EXPECT_FALSE(usesLogAxis(histograms));
  expectCountsOfTheFinalGrid(histograms.linear, {range(1, 1000), range(0, 10)}, false);
}

TEST(AddParticleFile, DosesNextToEveryEdgeFallInTheBinsTheirCoordinatesGive) {
  // The first file sets both grids; the second lies inside them, so it is
  // counted on the same grids: the floats on either side of every edge of
  // each grid, on the edge's own float and in between.
  const std::vector<float> first = range(1, 1000);
  DoseHistograms histograms;
  addFile(histograms, first);
  std::vector<float> nearEdges;
  for (const bool logarithmic : {false, true}) {
    const GridHistogram& grid = logarithmic ? histograms.logarithmic : histograms.linear;
    for (int64_t k = grid.low; k <= grid.high + 1; ++k) {
      const double edge = binEdge(grid.grid, k);
      float at = static_cast<float>(logarithmic ? std::pow(10.0, edge) : edge);
      for (int step = 0; step < 3; ++step) at = std::nextafter(at, 0.0f);
      for (int step = 0; step < 7; ++step, at = std::nextafter(at, 2000.0f))
        if (at >= 1.0f && at <= 1000.0f) nearEdges.push_back(at);
    }
  }
  ASSERT_GT(nearEdges.size(), 100u);
  addParticleFile(histograms,
                  DoseSequence({{nearEdges.data(), static_cast<int32_t>(nearEdges.size())}}),
                  orderOf(nearEdges), 3);
  expectCountsOfTheFinalGrid(histograms.linear, {first, nearEdges}, false);
  expectCountsOfTheFinalGrid(histograms.logarithmic, {first, nearEdges}, true);
}

TEST(AddParticleFile, TheCountsAreTheSameWhateverTheThreads) {
  std::mt19937 random(21);
  std::lognormal_distribution<float> dose(1.0f, 1.5f);
  std::vector<float> doses(250000);
  for (float& d : doses) d = dose(random);
  std::vector<DoseColumn> columns;
  for (std::size_t start = 0; start < doses.size(); start += 30011)
    columns.push_back({doses.data() + start,
                       static_cast<int32_t>(std::min<std::size_t>(30011, doses.size() - start))});
  const DoseDistribution order = orderOf(doses);
  DoseHistograms one;
  addParticleFile(one, DoseSequence(columns), order, 1);
  expectCountsOfTheFinalGrid(one.linear, {doses}, false);
  expectCountsOfTheFinalGrid(one.logarithmic, {doses}, true);
  for (const int threads : {2, 8}) {
    DoseHistograms many;
    addParticleFile(many, DoseSequence(columns), order, threads);
    EXPECT_EQ(many.linear.files[0].counts, one.linear.files[0].counts) << threads;
    EXPECT_EQ(many.logarithmic.files[0].counts, one.logarithmic.files[0].counts) << threads;
  }
}

}  // namespace
