#include "dose/bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <set>
#include <vector>

#include "dose/counter_random.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"
#include "sampled_run.h"

namespace {

constexpr ModelCode quadratic = ModelCode::Quadratic;

bool sameBits(float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(Bootstrap, TheSameBitsAtEveryThreadCount) {
  SampledRun run = logUniformRun(7, 333, 5.0, 2000.0, 21);
  SampledRun weighted = run;
  addWeights(weighted, 22);
  for (const SampledRun* sampled : {&run, &weighted}) {
    const std::vector<DoseColumn> columns = sampled->columns();
    // 203 replicates: groups of 8 and a short last one.
    const BootstrapInterval one =
        bootstrapMeanRed(columns.data(), columns.size(), quadratic, 17.5f, 1.5f, 203, 5, 1);
    for (const int threads : {2, 3, 15}) {
      SCOPED_TRACE(threads);
      const BootstrapInterval many =
          bootstrapMeanRed(columns.data(), columns.size(), quadratic, 17.5f, 1.5f, 203, 5, threads);
      EXPECT_TRUE(sameBits(many.low, one.low));
      EXPECT_TRUE(sameBits(many.high, one.high));
      EXPECT_TRUE(sameBits(many.standardError, one.standardError));
    }
  }
}

TEST(Bootstrap, TheSeedChangesTheDrawsAndNothingElseDoes) {
  const SampledRun run = logUniformRun(3, 500, 5.0, 2000.0, 31);
  const std::vector<DoseColumn> columns = run.columns();
  const auto interval = [&](uint64_t seed) {
    return bootstrapMeanRed(columns.data(), columns.size(), quadratic, 17.5f, 1.5f, 500, seed, 4);
  };
  EXPECT_TRUE(sameBits(interval(1).low, interval(1).low));
  EXPECT_FALSE(sameBits(interval(1).standardError, interval(2).standardError));
  EXPECT_EQ(interval(9).replicates, 500);
  EXPECT_EQ(interval(9).seed, 9u);
}

// A resampling of particles that are all the same is that realization
// again: every replicate's RED is the realization's, bit for bit, since the
// sums run as the report's do.
TEST(Bootstrap, EqualDosesGiveTheRunsOwnRed) {
  const SampledRun run{{std::vector<float>(300, 137.3f), std::vector<float>(250, 88.0f)}, {}};
  const std::vector<DoseColumn> columns = run.columns();
  std::vector<RealizationResult> results(2);
  std::exception_ptr failure;
  evaluateRealizations(columns.data(), 2, 1, quadratic, 17.5f, 1.5f, 1, results.data(), failure);
  const float reds[] = {results[0].red, results[1].red};
  const float mean = summarizeRealizations(reds, 2)->meanRed;
  const BootstrapInterval interval =
      bootstrapMeanRed(columns.data(), 2, quadratic, 17.5f, 1.5f, 40, 3, 2);
  EXPECT_EQ(interval.low, mean);
  EXPECT_EQ(interval.high, mean);
  EXPECT_EQ(interval.standardError, 0.0f);
}

// Where a draw can miss every surviving particle its RED is infinite: the
// interval says so instead of stopping the run.
TEST(Bootstrap, ADrawWhereNothingSurvivesIsAnInfiniteRed) {
  // Model 2, A = 0, B = 1: 50 J/m^2 leaves 10^-50, lost in a float sum; the
  // one particle of 1 J/m^2 in 2 is missed by a quarter of the draws.
  const SampledRun run{{{50.0f, 1.0f}}, {}};
  const std::vector<DoseColumn> columns = run.columns();
  const BootstrapInterval interval =
      bootstrapMeanRed(columns.data(), 1, ModelCode::Linear, 0.0f, 1.0f, 400, 1, 1);
  EXPECT_TRUE(std::isinf(interval.high));
  EXPECT_FALSE(std::isinf(interval.low));
}

TEST(CounterRandom, StreamsAreApartAndDrawsCoverTheirRange) {
  // The first numbers of a few streams never repeat one another.
  std::set<uint64_t> seen;
  for (uint64_t stream = 1; stream <= 100; ++stream)
    for (uint64_t counter = 0; counter < 100; ++counter)
      seen.insert(counterRandom::number(counterRandom::streamKey(7, stream), counter));
  EXPECT_EQ(seen.size(), 10000u);
  // Draws below 10 land in each of the ten about as often.
  std::vector<int> hits(10, 0);
  const uint64_t key = counterRandom::streamKey(1, 1);
  for (uint64_t counter = 0; counter < 100000; ++counter)
    ++hits[counterRandom::below(counterRandom::number(key, counter), 10)];
  for (const int count : hits) EXPECT_NEAR(count, 10000, 400);
  EXPECT_EQ(counterRandom::below(~uint64_t{0}, 10), 9u);
  EXPECT_EQ(counterRandom::below(0, 10), 0u);
}

}  // namespace
