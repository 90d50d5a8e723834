#include "dose/dose_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "dose/dose_order.h"

namespace {

struct BinRow {
  double range;
  double iqr;
  int64_t n;
  int32_t bins;
};

TEST(FreedmanDiaconisBins, CeilingOfRangeOverWidthWithinTenToHundred) {
  const BinRow rows[] = {
      {10.0, 1.0, 1000, 50},                              // width 2 * 1 / 10
      {10.5, 1.0, 8, 11},                                 // width 1: 10.5 rounds up
      {10.0, 1.0, 8, 10},                                 // exactly 10
      {99.0, 1.0, 8, 99},          {100.5, 1.0, 8, 100},  // 101 held at 100
      {10.0, 1.0, 1, 10},                                 // 5 raised to 10
      {1.0, 1.0, 1000000000, 100}, {5.0, 0.0, 50, 100},   // equal doses with outliers
      {0.0, 0.0, 50, 10},                                 // a single value
  };
  for (const BinRow& row : rows)
    EXPECT_EQ(freedmanDiaconisBins(row.range, row.iqr, row.n), row.bins)
        << row.range << " " << row.iqr << " " << row.n;
}

TEST(WantsLogAxis, PositiveDosesSpanningMoreThanAHundredfold) {
  EXPECT_FALSE(wantsLogAxis(1.0, 100.0));                // exactly 100 does not exceed it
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

// Each file's counts as if counted afresh on its own grid, which spans its
// doses in fewestBins to mostBins bins.
void expectCountsOnEachFilesGrid(const GridHistogram& histogram,
                                 const std::vector<std::vector<float>>& files, bool logarithmic) {
  ASSERT_EQ(histogram.files.size(), files.size());
  for (std::size_t f = 0; f < files.size(); ++f) {
    const FileCounts& counts = histogram.files[f];
    EXPECT_LE(counts.counts.size(), static_cast<std::size_t>(mostBins)) << "file " << f;
    std::vector<int64_t> fresh(counts.counts.size(), 0);
    for (const float dose : files[f]) {
      const double x = logarithmic ? std::log10(static_cast<double>(dose)) : dose;
      const int64_t k = binIndex(counts.grid, x) - counts.first;
      ASSERT_GE(k, 0);
      ASSERT_LT(k, static_cast<int64_t>(fresh.size()));
      ++fresh[static_cast<std::size_t>(k)];
    }
    EXPECT_EQ(counts.counts, fresh) << "file " << f;
    EXPECT_EQ(counts.counts.front() > 0 && counts.counts.back() > 0, true) << "file " << f;
  }
}

TEST(AddParticleFile, AFileSpansItsBinsFromItsLowestToItsHighestDose) {
  // 1..100: IQR 75 - 25, width 2 * 50 / 100^(1/3) = 21.5, 5 bins raised to
  // 10 of width 9.9; 100 falls in the last bin, not beyond it.
  DoseHistograms histograms;
  addFile(histograms, range(1, 100));
  const FileCounts& linear = histograms.linear.files[0];
  EXPECT_EQ(linear.grid.origin, 1.0);
  EXPECT_NEAR(linear.grid.width, 9.9, 1e-12);
  EXPECT_EQ(linear.first, 0);
  EXPECT_EQ(linear.counts, std::vector<int64_t>(10, 10));
  EXPECT_FALSE(usesLogAxis(histograms));  // 100 / 1 does not exceed 100
  expectCountsOnEachFilesGrid(histograms.logarithmic, {range(1, 100)}, true);
}

TEST(AddParticleFile, ANarrowFileBesideAWideOneGetsBinsFittedToItsOwnDoses) {
  // Sharing the wide file's bins, 150..160 would fall in one or two of them.
  const std::vector<std::vector<float>> files = {range(1, 2000), range(1500, 1600, 0.1f),
                                                 range(1, 100)};
  DoseHistograms histograms;
  for (const auto& doses : files) addFile(histograms, doses);
  expectCountsOnEachFilesGrid(histograms.linear, files, false);
  expectCountsOnEachFilesGrid(histograms.logarithmic, files, true);
  const FileCounts& narrow = histograms.linear.files[1];
  // 150..160: IQR 5, width 2 * 5 / 101^(1/3) = 2.15, 5 bins raised to 10.
  EXPECT_EQ(narrow.counts.size(), static_cast<std::size_t>(fewestBins));
  EXPECT_NEAR(narrow.grid.origin, 150.0, 1e-3);
  EXPECT_NEAR(narrow.grid.width, 1.0, 1e-5);
  EXPECT_TRUE(usesLogAxis(histograms));  // 2000 / 1
  EXPECT_EQ(histograms.lowest, 1.0f);
  EXPECT_EQ(histograms.highest, 2000.0f);
}

TEST(AddParticleFile, FilesFarApartEachKeepTheirOwnBins) {
  std::mt19937 random(11);
  std::vector<std::vector<float>> files;
  for (const auto& [low, high] :
       {std::pair{100.0f, 101.0f}, std::pair{0.001f, 0.002f}, std::pair{5e30f, 6e30f}}) {
    std::uniform_real_distribution<float> pick(low, high);
    std::vector<float> doses(500);
    for (float& d : doses) d = pick(random);
    files.push_back(doses);
  }
  DoseHistograms histograms;
  for (const auto& doses : files) addFile(histograms, doses);
  expectCountsOnEachFilesGrid(histograms.linear, files, false);
  expectCountsOnEachFilesGrid(histograms.logarithmic, files, true);
}

TEST(AddParticleFile, EqualDosesGetTenBinsAroundThem) {
  DoseHistograms histograms;
  addFile(histograms, std::vector<float>(7, 20.0f));
  const FileCounts& file = histograms.linear.files[0];
  EXPECT_EQ(binIndex(file.grid, 20.0) - file.first, 0);
  EXPECT_EQ(file.counts, std::vector<int64_t>{7});
  EXPECT_EQ(binIndex(file.grid, 20.0), 5);
  EXPECT_NEAR(binEdge(file.grid, 10) - binEdge(file.grid, 0), 4.0, 1e-12);
}

TEST(AddParticleFile, ADoseOfZeroOrBelowRulesOutTheLogAxis) {
  DoseHistograms histograms;
  addFile(histograms, range(1, 1000));
  EXPECT_TRUE(usesLogAxis(histograms));
  addFile(histograms, range(0, 10));
  EXPECT_FALSE(histograms.logarithmicKept);
  EXPECT_FALSE(usesLogAxis(histograms));
  expectCountsOnEachFilesGrid(histograms.linear, {range(1, 1000), range(0, 10)}, false);
}

TEST(AddParticleFile, TheBinsAndTheAxisAsked) {
  // 1..100 on 25 bins of 3.96 instead of the rule's 10; a log axis asked
  // for although 100 / 1 does not call for one.
  DoseHistograms histograms;
  histograms.binsAsked = 25;
  histograms.axis = HistogramAxis::Logarithmic;
  addFile(histograms, range(1, 100));
  EXPECT_EQ(histograms.linear.files[0].counts.size(), 25u);
  EXPECT_EQ(histograms.linear.files[0].counts[0], 4);
  EXPECT_EQ(histograms.logarithmic.files[0].counts.size(), 25u);
  expectCountsOnEachFilesGrid(histograms.logarithmic, {range(1, 100)}, true);
  EXPECT_TRUE(usesLogAxis(histograms));
  // Asked for, but a dose of 0 leaves only the linear axis.
  addFile(histograms, range(0, 10));
  EXPECT_FALSE(usesLogAxis(histograms));
  EXPECT_EQ(histograms.linear.files.size(), 2u);

  // A linear axis asked for where the doses call for a logarithmic one:
  // the logarithmic grid is not even counted.
  DoseHistograms linear;
  linear.axis = HistogramAxis::Linear;
  addFile(linear, range(1, 1000));
  EXPECT_FALSE(usesLogAxis(linear));
  EXPECT_TRUE(linear.logarithmic.files.empty());
}

}  // namespace

namespace {

// Each bin's weight is the sum of its doses' weights, and stays so when a
// wider file merges the bins.
TEST(WeightedHistogram, EachBinSumsItsWeights) {
  std::vector<float> doses, weights;
  for (int i = 0; i < 200; ++i) {
    doses.push_back(10.0f + static_cast<float>(i));
    weights.push_back(static_cast<float>(i % 4) * 0.25f);
  }
  const DoseDistribution order =
      describeWeightedRun({{doses.data(), 200, weights.data()}}, DoseUnit::JoulePerSquareMetre)
          .back();
  DoseHistograms histograms;
  addParticleFile(histograms, doses.data(), doses.size(), order, weights.data());
  // A second, unweighted file beside it keeps no weights.
  std::vector<float> wide = {1.0f, 5000.0f};
  const DoseDistribution wideOrder =
      describeRun({{wide.data(), 2}}, DoseUnit::JoulePerSquareMetre).back();
  addParticleFile(histograms, wide.data(), wide.size(), wideOrder);
  const GridHistogram& grid = histograms.linear;
  const FileCounts& file = grid.files[0];
  ASSERT_EQ(file.weights.size(), file.counts.size());
  EXPECT_TRUE(grid.files[1].weights.empty());
  std::vector<double> expected(file.counts.size(), 0.0);
  for (std::size_t i = 0; i < doses.size(); ++i)
    expected[static_cast<std::size_t>(binIndex(file.grid, doses[i]) - file.first)] += weights[i];
  EXPECT_EQ(file.weights, expected);
}

TEST(AddParticleFile, DosesNextToEveryEdgeFallInTheBinsTheirCoordinatesGive) {
  // With most doses equal, the interquartile range is 0 on both grids, so a
  // file from 1 to 1000 gets mostBins bins on each whatever else it holds:
  // a probe with those ends gives the grids, and a file of the floats on
  // either side of every edge of each, on the edge's own float and in
  // between, is counted on the same grids.
  std::vector<float> probe = {1.0f, 1000.0f};
  probe.insert(probe.end(), 10, 500.0f);
  DoseHistograms probed;
  addFile(probed, probe);
  std::vector<float> nearEdges = {1.0f, 1000.0f};
  for (const bool logarithmic : {false, true}) {
    const FileCounts& grid = (logarithmic ? probed.logarithmic : probed.linear).files[0];
    ASSERT_EQ(grid.counts.size(), static_cast<std::size_t>(mostBins));
    for (int64_t k = grid.first; k <= grid.first + mostBins; ++k) {
      const double edge = binEdge(grid.grid, k);
      float at = static_cast<float>(logarithmic ? std::pow(10.0, edge) : edge);
      for (int step = 0; step < 3; ++step) at = std::nextafter(at, 0.0f);
      for (int step = 0; step < 7; ++step, at = std::nextafter(at, 2000.0f))
        if (at >= 1.0f && at <= 1000.0f) nearEdges.push_back(at);
    }
  }
  ASSERT_GT(nearEdges.size(), 1000u);
  nearEdges.insert(nearEdges.end(), 4 * nearEdges.size() + 10, 500.0f);
  DoseHistograms histograms;
  addParticleFile(histograms,
                  DoseSequence({{nearEdges.data(), static_cast<int32_t>(nearEdges.size())}}),
                  orderOf(nearEdges), 3);
  for (const bool logarithmic : {false, true}) {
    const FileCounts& own = (logarithmic ? histograms.logarithmic : histograms.linear).files[0];
    const FileCounts& expected = (logarithmic ? probed.logarithmic : probed.linear).files[0];
    EXPECT_EQ(own.grid.origin, expected.grid.origin);
    EXPECT_EQ(own.grid.width, expected.grid.width);
    EXPECT_EQ(own.first, expected.first);
  }
  expectCountsOnEachFilesGrid(histograms.linear, {nearEdges}, false);
  expectCountsOnEachFilesGrid(histograms.logarithmic, {nearEdges}, true);
}

// Every `stride`-th float from `from` to `to` in the total order, both ends
// and, when they lie between, both zeros included.
std::vector<float> floatsBetween(float from, float to, uint32_t stride) {
  std::vector<float> floats;
  const auto floatOf = [](uint32_t key) {
    const uint32_t bits = (key & 0x80000000u) != 0 ? key & 0x7fffffffu : ~key;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  };
  for (uint32_t key = unsignedOrderKey(from); key < unsignedOrderKey(to); key += stride)
    floats.push_back(floatOf(key));
  floats.push_back(to);
  if (from < 0.0f && to > 0.0f) floats.insert(floats.end(), {-0.0f, 0.0f});
  return floats;
}

// With most of its doses equal, a file's interquartile range is 0 and it
// gets mostBins bins.
std::vector<float> withMostAt(std::vector<float> doses, float most) {
  doses.insert(doses.end(), 4 * doses.size(), most);
  return doses;
}

// Files whose bins are narrower than 2^16 consecutive floats, so that one,
// two or many bins start among them; files across zero, where -0 and +0 are
// one coordinate; and files over every exponent: each counted as binIndex
// gives the coordinate of every dose.
TEST(AddParticleFile, EveryFloatOfNarrowWideAndSignedFilesFallsInItsCoordinatesBin) {
  const struct {
    const char* name;
    std::vector<float> doses;
  } files[] = {
      {"every float of 4096 above 100", floatsBetween(100.0f, 100.0f + 4096 * 0x1p-17f, 1)},
      {"every float across two exponents", floatsBetween(127.0f, 129.0f, 1)},
      {"every 7th float across 3 of 2^16", floatsBetween(96.0f, 96.0f + 3 * 0x1p-1f, 7)},
      {"bins of 2^15 floats", withMostAt(floatsBetween(96.0f, 121.0f, 61), 110.0f)},
      {"bins of 2^14 floats", withMostAt(floatsBetween(96.0f, 108.5f, 61), 100.0f)},
      {"denormals on both sides of zero", floatsBetween(-2000 * 0x1p-149f, 2000 * 0x1p-149f, 1)},
      {"small on both sides of zero", floatsBetween(-5e-39f, 5e-39f, 97)},
      {"-1 to 1", floatsBetween(-1.0f, 1.0f, 4099)},
      {"1e-30 to 1e30", floatsBetween(1e-30f, 1e30f, 65537)},
      {"negative", floatsBetween(-300.0f, -0.5f, 1021)},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    for (const int threads : {1, 3}) {
      DoseHistograms histograms;
      addParticleFile(histograms,
                      DoseSequence({{file.doses.data(), static_cast<int32_t>(file.doses.size())}}),
                      orderOf(file.doses), threads);
      expectCountsOnEachFilesGrid(histograms.linear, {file.doses}, false);
      if (file.doses.front() > 0.0f)
        expectCountsOnEachFilesGrid(histograms.logarithmic, {file.doses}, true);
      else
        EXPECT_TRUE(histograms.logarithmic.files.empty());
    }
  }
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
  expectCountsOnEachFilesGrid(one.linear, {doses}, false);
  expectCountsOnEachFilesGrid(one.logarithmic, {doses}, true);
  for (const int threads : {2, 8}) {
    DoseHistograms many;
    addParticleFile(many, DoseSequence(columns), order, threads);
    EXPECT_EQ(many.linear.files[0].counts, one.linear.files[0].counts) << threads;
    EXPECT_EQ(many.logarithmic.files[0].counts, one.logarithmic.files[0].counts) << threads;
  }
}

}  // namespace
