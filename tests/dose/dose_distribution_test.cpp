#include "dose/dose_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr DoseUnit joules = DoseUnit::JoulePerSquareMetre;
constexpr DoseUnit millijoules = DoseUnit::MilliJoulePerSquareCentimetre;

struct RankRow {
  std::size_t n;
  int percent;
  std::size_t rank;
};

TEST(NearestRank, CeilingOfPercentTimesCountOverHundredAtLeastOne) {
  const RankRow rows[] = {
      {1, 0, 1},
      {1, 5, 1},
      {1, 50, 1},
      {1, 95, 1},
      {1, 100, 1},
      {2, 5, 1},
      {2, 10, 1},
      {2, 50, 1},
      {2, 90, 2},
      {2, 95, 2},
      {19, 5, 1},
      {19, 10, 2},
      {19, 50, 10},
      {19, 90, 18},
      {19, 95, 19},
      // 20 makes every product a multiple of 100: no rounding up.
      {20, 5, 1},
      {20, 10, 2},
      {20, 25, 5},
      {20, 50, 10},
      {20, 90, 18},
      {20, 95, 19},
      {21, 5, 2},
      {21, 10, 3},
      {21, 50, 11},
      {21, 90, 19},
      {21, 95, 20},
      {21, 100, 21},
      // 0.95 * n in double would lose the final 1.
      {100000000000000001u, 95, 95000000000000001u},
      {100000000000000001u, 5, 5000000000000001u},
  };
  for (const RankRow& row : rows)
    EXPECT_EQ(nearestRank(row.percent, row.n), row.rank) << row.n << " at " << row.percent;
}

TEST(SelectRanks, PutsEveryAskedRankWhereASortWould) {
  std::mt19937 random(7);
  for (const std::size_t n : {1u, 2u, 3u, 19u, 20u, 21u, 100u, 1001u}) {
    for (const int distinct : {1, 3, 1000000}) {  // all equal, many repeats, mostly distinct
      std::vector<float> values(n);
      std::uniform_int_distribution<int> pick(0, distinct - 1);
      for (float& v : values) v = static_cast<float>(pick(random)) * 0.25f - 3.0f;
      std::vector<float> sorted = values;
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::size_t> ranks{1};
      for (const int percent : {5, 10, 25, 50, 50, 75, 90, 95})
        ranks.push_back(nearestRank(percent, n));
      ranks.push_back(n);
      selectRanks(values.data(), n, ranks);
      for (const std::size_t rank : ranks)
        EXPECT_EQ(values[rank - 1], sorted[rank - 1]) << "n " << n << " rank " << rank;
      std::sort(values.begin(), values.end());
      EXPECT_EQ(values, sorted) << "selection must only reorder";
    }
  }
}

// With both zeros present, -0 is the smaller: which one a rank holds does not
// depend on the order the selection met them in.
TEST(SelectRanks, PutsMinusZeroBeforePlusZero) {
  for (const std::vector<float>& start : {std::vector<float>{0.0f, -0.0f, 0.0f, -0.0f, 1.0f},
                                          std::vector<float>{-0.0f, 1.0f, 0.0f, 0.0f, -0.0f},
                                          std::vector<float>{1.0f, 0.0f, 0.0f, -0.0f, -0.0f}}) {
    std::vector<float> values = start;
    selectRanks(values.data(), values.size(), {1, 2, 3, 4, 5});
    EXPECT_TRUE(std::signbit(values[0]) && std::signbit(values[1]));
    EXPECT_FALSE(std::signbit(values[2]) || std::signbit(values[3]));
    EXPECT_EQ(values[4], 1.0f);
  }
}

// Every kind of finite float, from either end and through both zeros,
// selected into the very order a total order gives, bit for bit.
TEST(SelectRanks, OrdersEveryKindOfFiniteFloatBitForBit) {
  using limits = std::numeric_limits<float>;
  const std::vector<float> ordered{
      -limits::max(),       -1.0f,         -limits::min(), -limits::denorm_min(), -0.0f, 0.0f,
      limits::denorm_min(), limits::min(), 1.0f,           limits::max()};
  std::mt19937 random(11);
  for (int shuffle = 0; shuffle < 20; ++shuffle) {
    std::vector<float> values = ordered;
    std::shuffle(values.begin(), values.end(), random);
    selectRanks(values.data(), values.size(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    for (std::size_t i = 0; i < ordered.size(); ++i)
      EXPECT_EQ(std::memcmp(&values[i], &ordered[i], sizeof(float)), 0) << "rank " << i + 1;
  }
}

// Every field; the mean to the bit, NaN matching NaN.
void expectDistribution(const DoseDistribution& d, const DoseDistribution& e) {
  EXPECT_EQ(d.particles, e.particles);
  EXPECT_EQ(d.min, e.min);
  EXPECT_EQ(d.p05, e.p05);
  EXPECT_EQ(d.p10, e.p10);
  EXPECT_EQ(d.p25, e.p25);
  EXPECT_EQ(d.p50, e.p50);
  EXPECT_EQ(d.p75, e.p75);
  EXPECT_EQ(d.p90, e.p90);
  EXPECT_EQ(d.p95, e.p95);
  EXPECT_EQ(d.max, e.max);
  if (std::isnan(e.mean))
    EXPECT_TRUE(std::isnan(d.mean)) << std::hexfloat << d.mean;
  else
    EXPECT_EQ(d.mean, e.mean) << std::hexfloat << d.mean;
}

struct DistributionRow {
  const char* name;
  std::vector<float> doses;  // file order
  DoseUnit unit;
  DoseDistribution expected;
};

TEST(DescribeDoses, NearestRankPercentilesAndTheMeanInFileOrder) {
  const DistributionRow rows[] = {
      {"one dose", {7.5f}, joules, {1, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5}},
      // Ranks 1, 1, 1, 1, 2, 2, 2 of two doses.
      {"two doses",
       {9.0f, 3.0f},
       joules,
       {2, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 9.0f, 9.0f, 9.0f, 9.0f, 6.0}},
      {"equal doses",
       {4.0f, 4.0f, 4.0f, 4.0f},
       joules,
       {4, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0}},
      // Ranks 1, 1, 1, 2, 3, 3, 3 of 3 doses: p50 is the second smallest.
      {"negative and zero",
       {0.0f, -2.0f, 5.0f},
       joules,
       {3, -2.0f, -2.0f, -2.0f, -2.0f, 0.0f, 5.0f, 5.0f, 5.0f, 5.0f, 1.0}},
      // sum(d / 10) / 3 in file order; (sum d) / 10 / 3 would be
      // 0x1.f1eb841111111p+2 and (sum d) / 3 / 10 0x1.f1eb841111112p+2.
      {"mJ/cm^2: each dose divided before the sum",
       {138.4f, 87.6f, 7.4f},
       millijoules,
       {3, 7.4f, 7.4f, 7.4f, 7.4f, 87.6f, 138.4f, 138.4f, 138.4f, 138.4f, 0x1.f1eb841111110p+2}},
  };
  for (const DistributionRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<float> doses = row.doses;
    expectDistribution(describeDoses(doses.data(), doses.size(), row.unit), row.expected);
  }
}

TEST(DescribeDoses, TwentyOneDosesAtThePercentileBoundaries) {
  // Doses 1..21 in reverse file order; ranks 2, 3, 6, 11, 16, 19, 20.
  std::vector<float> doses;
  for (int d = 21; d >= 1; --d) doses.push_back(static_cast<float>(d));
  expectDistribution(describeDoses(doses.data(), doses.size(), joules),
                     {21, 1.0f, 2.0f, 3.0f, 6.0f, 11.0f, 16.0f, 19.0f, 20.0f, 21.0f, 11.0});
}

TEST(DescribeDoses, NoParticlesHaveNoMean) {
  const DoseDistribution d = describeDoses(nullptr, 0, joules);
  EXPECT_EQ(d.particles, 0);
  EXPECT_TRUE(std::isnan(d.mean));
}

TEST(DescribeRun, OneRowPerColumnThenAllParticlesTogether) {
  const std::vector<float> first = {5.0f, 1.0f, 3.0f};
  const std::vector<float> second = {2.0f, 40.0f};
  const std::vector<DoseDistribution> rows =
      describeRun({{first.data(), 3}, {second.data(), 2}}, joules);
  ASSERT_EQ(rows.size(), 3u);
  // 1 3 5: ranks 1, 1, 1, 2, 3, 3, 3; 2 40: ranks 1, 1, 1, 1, 2, 2, 2.
  expectDistribution(rows[0], {3, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f, 5.0f, 5.0f, 5.0f, 5.0f, 3.0});
  expectDistribution(rows[1], {2, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 40.0f, 40.0f, 40.0f, 40.0f, 21.0});
  // All five: 1 2 3 5 40; ranks 1, 1, 2, 3, 4, 5, 5.
  expectDistribution(rows[2],
                     {5, 1.0f, 1.0f, 1.0f, 2.0f, 3.0f, 5.0f, 40.0f, 40.0f, 40.0f, 51.0 / 5.0});
}

TEST(DescribeRun, AllParticlesSumAsOneSequenceNotAsTheSumOfTheRows) {
  // 1e17 absorbs a following 1 in double. In file order:
  // ((1e17 + 1) - 1e17) + 1 = 1; the sum of the rows' sums would be
  // (1e17 + 1) + (-1e17 + 1) = 0.
  const std::vector<float> first = {1e17f, 1.0f};
  const std::vector<float> second = {-1e17f, 1.0f};
  const std::vector<DoseDistribution> rows =
      describeRun({{first.data(), 2}, {second.data(), 2}}, joules);
  EXPECT_EQ(rows[2].mean, 0x1p-2);  // 1 / 4
}

TEST(DescribeRun, AColumnWithoutParticlesGivesAnEmptyRow) {
  const std::vector<float> second = {2.0f};
  const std::vector<DoseDistribution> rows =
      describeRun({{nullptr, 0}, {second.data(), 1}}, joules);
  EXPECT_EQ(rows[0].particles, 0);
  EXPECT_TRUE(std::isnan(rows[0].mean));
  EXPECT_EQ(rows[2].particles, 1);
  EXPECT_EQ(rows[2].mean, 2.0);
  // A run without particles has no order statistics to hand on.
  bool called = false;
  const std::vector<DoseDistribution> none =
      describeRun({{nullptr, 0}}, joules, 4, [&](const DoseDistribution&, int) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(none.back().particles, 0);
}

TEST(DescribeRun, EveryRowIsTheSameBitsWhateverTheThreads) {
  std::mt19937 random(9);
  std::lognormal_distribution<float> dose(2.0f, 1.0f);
  std::vector<float> doses(400000);
  for (float& d : doses) d = dose(random);
  // Realizations of uneven lengths, one of them empty.
  std::vector<DoseColumn> columns;
  for (std::size_t start = 0, length = 5000; start < doses.size(); start += length, length += 7919)
    columns.push_back(
        {doses.data() + start, static_cast<int32_t>(std::min(length, doses.size() - start))});
  columns.insert(columns.begin() + 3, DoseColumn{nullptr, 0});
  const auto bitsOfRow = [](const DoseDistribution& row) {
    std::vector<uint64_t> bits;
    for (const float value :
         {row.min, row.p05, row.p10, row.p25, row.p50, row.p75, row.p90, row.p95, row.max}) {
      uint32_t b;
      std::memcpy(&b, &value, sizeof b);
      bits.push_back(b);
    }
    uint64_t mean;
    std::memcpy(&mean, &row.mean, sizeof mean);
    bits.push_back(mean);
    bits.push_back(static_cast<uint64_t>(row.particles));
    return bits;
  };
  const std::vector<DoseDistribution> one = describeRun(columns, millijoules, 1);
  for (const int threads : {1, 2, 5, 16}) {
    // What runs beside the run's mean sees the last row's order statistics,
    // once, on the threads left beside it.
    int calls = 0;
    std::vector<uint64_t> seen;
    const std::vector<DoseDistribution> many =
        describeRun(columns, millijoules, threads, [&](const DoseDistribution& order, int left) {
          ++calls;
          seen = bitsOfRow(order);
          EXPECT_EQ(left, std::max(threads - 1, 1));
        });
    EXPECT_EQ(calls, 1);
    std::vector<uint64_t> expected = bitsOfRow(one.back());
    expected.resize(expected.size() - 2);  // neither mean nor count yet
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t r = 0; r < one.size(); ++r) {
      if (one[r].particles == 0) {
        EXPECT_EQ(many[r].particles, 0);
        continue;
      }
      EXPECT_EQ(bitsOfRow(many[r]), bitsOfRow(one[r]))
          << "row " << r << ", " << threads << " threads";
    }
  }
  // And the last row is the one of all the doses described as one column.
  std::vector<float> copy = doses;
  EXPECT_EQ(bitsOfRow(one.back()), bitsOfRow(describeDoses(copy.data(), copy.size(), millijoules)));
}

}  // namespace

// Weighted: the smallest dose whose cumulative weight, in ascending order,
// reaches p% of the total; a dose of weight 0 still counts for min and max.
TEST(WeightedRun, PercentilesReachTheirShareOfTheWeightAndTheMeanIsWeighted) {
  const float doses[] = {5.0f, 1.0f, 3.0f, 2.0f, 4.0f, 7.0f, 6.0f};
  const float weights[] = {0.0f, 1.0f, 1.0f, 2.0f, 1.0f, 0.5f, 0.5f};
  const std::vector<DoseDistribution> rows =
      describeWeightedRun({{doses, 5, weights}, {doses + 5, 2, weights + 5}}, joules);
  ASSERT_EQ(rows.size(), 3u);
  // Total 5: p05 and p10 reach 0.25 and 0.5 at dose 1, p25 1.25 at 2, p50
  // 2.5 at 2, p75 3.75 at 3, p90 4.5 and p95 4.75 at 4.
  const DoseDistribution& first = rows[0];
  EXPECT_EQ(first.particles, 5);
  EXPECT_EQ(first.min, 1.0f);
  EXPECT_EQ(first.p05, 1.0f);
  EXPECT_EQ(first.p10, 1.0f);
  EXPECT_EQ(first.p25, 2.0f);
  EXPECT_EQ(first.p50, 2.0f);
  EXPECT_EQ(first.p75, 3.0f);
  EXPECT_EQ(first.p90, 4.0f);
  EXPECT_EQ(first.p95, 4.0f);
  EXPECT_EQ(first.max, 5.0f);
  EXPECT_EQ(first.mean, 12.0 / 5.0);
  // Two equal weights: p50 reaches half the total at the first of them.
  EXPECT_EQ(rows[1].p50, 6.0f);
  EXPECT_EQ(rows[1].mean, 6.5);
  // All together, total 6: p50 reaches 3 at dose 2, p95 5.7 only at 7.
  const DoseDistribution& all = rows[2];
  EXPECT_EQ(all.particles, 7);
  EXPECT_EQ(all.p50, 2.0f);
  EXPECT_EQ(all.p95, 7.0f);
  EXPECT_EQ(all.max, 7.0f);
  EXPECT_EQ(all.mean, 18.5 / 6.0);
}

TEST(WeightedRun, WeightsOfOneGiveTheUnweightedPercentiles) {
  std::mt19937 engine(21);
  std::uniform_real_distribution<float> spread(1.0f, 500.0f);
  std::vector<float> doses(997);
  for (float& dose : doses) dose = spread(engine);
  const std::vector<float> ones(doses.size(), 1.0f);
  const auto weighted = describeWeightedRun({{doses.data(), 997, ones.data()}}, millijoules);
  const auto plain = describeRun({{doses.data(), 997}}, millijoules);
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(weighted[r].min, plain[r].min);
    EXPECT_EQ(weighted[r].p05, plain[r].p05);
    EXPECT_EQ(weighted[r].p10, plain[r].p10);
    EXPECT_EQ(weighted[r].p25, plain[r].p25);
    EXPECT_EQ(weighted[r].p50, plain[r].p50);
    EXPECT_EQ(weighted[r].p75, plain[r].p75);
    EXPECT_EQ(weighted[r].p90, plain[r].p90);
    EXPECT_EQ(weighted[r].p95, plain[r].p95);
    EXPECT_EQ(weighted[r].max, plain[r].max);
    EXPECT_DOUBLE_EQ(weighted[r].mean, plain[r].mean);
  }
}
