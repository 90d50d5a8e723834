#include "dose/bootstrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <set>
#include <vector>

#include "base/cpu_features.h"
#include "dose/bootstrap_sums.h"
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
  std::set<uint32_t> seen;
  for (uint64_t stream = 1; stream <= 100; ++stream)
    for (uint32_t counter = 0; counter < 100; ++counter)
      seen.insert(counterRandom::number(counterRandom::streamKey(7, stream), counter));
  EXPECT_EQ(seen.size(), 10000u);
  // Draws below 10 land in each of the ten about as often.
  std::vector<int> hits(10, 0);
  const uint64_t key = counterRandom::streamKey(1, 1);
  for (uint32_t counter = 0; counter < 100000; ++counter)
    ++hits[counterRandom::below(counterRandom::number(key, counter), uint32_t{10})];
  for (const int count : hits) EXPECT_NEAR(count, 10000, 400);
  EXPECT_EQ(counterRandom::below(~uint32_t{0}, uint32_t{10}), 9u);
  EXPECT_EQ(counterRandom::below(uint32_t{0}, uint32_t{10}), 0u);
  EXPECT_EQ(counterRandom::below(~uint64_t{0}, uint64_t{10}), 9u);
}

bootstrapSums::Keys keysFor(uint64_t seed) {
  bootstrapSums::Keys keys{};
  for (std::size_t j = 0; j < bootstrapSums::group; ++j) {
    const uint64_t key = counterRandom::streamKey(seed, 1, j);
    keys.low[j] = static_cast<uint32_t>(key);
    keys.high[j] = static_cast<uint32_t>(key >> 32);
  }
  return keys;
}

bool sameSums(const bootstrapSums::Sums& x, const bootstrapSums::Sums& y) {
  return std::memcmp(&x, &y, sizeof x) == 0;
}

// The 256-bit path is chosen by the processor, so the bits of a bootstrap
// hold on every machine only if it sums as the scalar path does, draw for
// draw and rounding for rounding.
TEST(BootstrapSums, EveryPathGivesTheSameBits) {
  if (processorVectorLevel() != VectorLevel::Avx2) GTEST_SKIP() << "no AVX2 here";
  const SampledRun run = logUniformRun(1, 50010, 5.0, 2000.0, 41);
  SampledRun weighted = run;
  addWeights(weighted, 42);
  std::vector<float> fractions;
  for (const float dose : run.doses[0]) fractions.push_back(std::pow(10.0f, -dose / 200.0f));
  for (const uint32_t n : {1u, 7u, 50010u})
    for (const float* weights : {static_cast<const float*>(nullptr),
                                 static_cast<const float*>(weighted.weights[0].data())}) {
      SCOPED_TRACE(n);
      const bootstrapSums::Realization realization{n, fractions.data(), weights};
      const bootstrapSums::Sums vector = bootstrapSums::sumAvx2(keysFor(11), realization);
      EXPECT_TRUE(sameSums(vector, bootstrapSums::sumScalar(keysFor(11), realization)));
      // Another stream draws other particles: the comparison can fail.
      if (n > 1) {
        EXPECT_FALSE(sameSums(vector, bootstrapSums::sumAvx2(keysFor(12), realization)));
      }
    }
  EXPECT_EQ(bootstrapSums::summingFor(50010, VectorLevel::Avx2), &bootstrapSums::sumAvx2);
  EXPECT_EQ(bootstrapSums::summingFor(50010, VectorLevel::Sse2), &bootstrapSums::sumScalar);
  EXPECT_EQ(bootstrapSums::summingFor(bootstrapSums::mostFor32Bits + 1, VectorLevel::Avx2),
            &bootstrapSums::sumWide);
}

// Each replicate's sums are its own draws added one after another, as a
// plain loop adds them.
TEST(BootstrapSums, EachReplicateSumsItsDrawsInOrder) {
  const SampledRun run = logUniformRun(1, 1300, 5.0, 2000.0, 43);
  SampledRun weighted = run;
  addWeights(weighted, 44);
  std::vector<float> fractions;
  for (const float dose : run.doses[0]) fractions.push_back(std::pow(10.0f, -dose / 200.0f));
  const float* const weights = weighted.weights[0].data();
  for (const uint32_t n : {1u, 7u, 1300u}) {
    SCOPED_TRACE(n);
    const bootstrapSums::Sums plain = bootstrapSums::sumScalar(keysFor(11), {n, fractions.data()});
    const bootstrapSums::Sums withWeights =
        bootstrapSums::sumScalar(keysFor(11), {n, fractions.data(), weights});
    for (std::size_t j = 0; j < bootstrapSums::group; ++j) {
      const uint64_t key = bootstrapSums::keyOf(keysFor(11), j);
      float sum = 0.0f;
      double weightedSum = 0.0;
      double weightSum = 0.0;
      for (uint32_t step = 0; step < n; ++step) {
        const uint32_t p = bootstrapSums::narrowDraw(key, step, n);
        sum = sum + fractions[p];
        weightedSum += static_cast<double>(weights[p]) * static_cast<double>(fractions[p]);
        weightSum += weights[p];
      }
      EXPECT_EQ(plain.fractions[j], sum);
      EXPECT_EQ(withWeights.weighted[j], weightedSum);
      EXPECT_EQ(withWeights.weights[j], weightSum);
    }
  }
}

// Beyond 2^24 particles a draw takes 64 bits: every particle, the last
// ones too, is drawn about as often.
TEST(BootstrapSums, ALargeRealizationDrawsFromItsWholeRange) {
  const uint32_t n = bootstrapSums::mostFor32Bits * 3 + 5;
  const uint64_t key = counterRandom::streamKey(3, 1);
  std::vector<int> quarters(4, 0);
  for (uint32_t step = 0; step < 320000; ++step) {
    const uint32_t draw = bootstrapSums::wideDraw(key, step, n);
    ASSERT_LT(draw, n);
    ++quarters[draw / (n / 4 + 1)];
  }
  for (const int count : quarters) EXPECT_NEAR(count, 80000, 1500);
}

}  // namespace
