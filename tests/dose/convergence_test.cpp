#include "dose/convergence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <random>
#include <vector>

#include "dose/bootstrap.h"
#include "dose/realization_result.h"
#include "dose/statistics.h"
#include "dose/student_t.h"
#include "sampled_run.h"

namespace {

constexpr ModelCode quadratic = ModelCode::Quadratic;
constexpr ModelCode linear = ModelCode::Linear;

std::vector<float> redsOf(const std::vector<DoseColumn>& columns, ModelCode model, float a,
                          float b) {
  std::vector<RealizationResult> results(columns.size());
  std::exception_ptr failure;
  EXPECT_EQ(evaluateRealizations(columns.data(), columns.size(), 1, model, a, b, 1, results.data(),
                                 failure),
            columns.size());
  std::vector<float> reds;
  for (const RealizationResult& result : results) reds.push_back(result.red);
  return reds;
}

// Every size of the series is the report's arithmetic on that many
// particles: its REDs, its mean and its summary are those of the prefixes
// evaluated as realizations of their own.
TEST(Convergence, EachSizeIsTheReportOfTheFirstParticles) {
  SampledRun run = logUniformRun(4, 401, 5.0, 1500.0, 1);
  run.doses[2].resize(399);  // ceil(399 / 4) = 100, ceil(401 / 4) = 101
  SampledRun weighted = run;
  addWeights(weighted, 2);
  for (const SampledRun* sampled : {&run, &weighted}) {
    SCOPED_TRACE(sampled == &run ? "unweighted" : "weighted");
    const std::vector<DoseColumn> columns = sampled->columns();
    const Convergence convergence =
        convergenceOf(columns.data(), columns.size(), quadratic, 17.5f, 1.5f, 1.0, 3);
    // ceil(399 / 2^k) >= 50 for k = 0 to 2; ceil(399 / 8) = 50 too; 25 not.
    ASSERT_EQ(convergence.levels.size(), 4u);
    for (const ConvergenceLevel& level : convergence.levels) {
      SCOPED_TRACE(level.level);
      std::vector<DoseColumn> prefixes = columns;
      int64_t particles = 0;
      for (DoseColumn& prefix : prefixes) {
        prefix.count = (prefix.count + (1 << level.level) - 1) >> level.level;
        particles += prefix.count;
      }
      const std::vector<float> reds = redsOf(prefixes, quadratic, 17.5f, 1.5f);
      const std::optional<RunSummary> summary = summarizeRealizations(reds.data(), 4);
      EXPECT_EQ(level.particles, particles);
      EXPECT_EQ(level.minParticles, prefixes[2].count);
      EXPECT_EQ(level.maxParticles, prefixes[0].count);
      EXPECT_EQ(level.meanRed, summary->meanRed);
      ASSERT_TRUE(level.summary.has_value());
      EXPECT_EQ(level.summary->standardDeviation, summary->standardDeviation);
      EXPECT_EQ(level.summary->halfWidth, summary->halfWidth);
      EXPECT_EQ(level.tExact, studentT975(3));
      EXPECT_EQ(level.ci95Exact,
                static_cast<float>(static_cast<double>(studentT975(3)) * summary->standardError));
    }
  }
}

// The run's own evaluation may gather the series on its way: its results
// are those of the plain evaluation, bit for bit, and the series it leaves
// gives the convergence a pass of its own gives; a realization without
// particles stops it as it stops the plain one.
TEST(Convergence, TheRunsEvaluationGathersTheSameSeries) {
  SampledRun run = logUniformRun(5, 700, 5.0, 1500.0, 3);
  run.doses[3].resize(260);
  SampledRun weighted = run;
  addWeights(weighted, 4);
  for (const SampledRun* sampled : {&run, &weighted})
    for (const ModelCode model : {quadratic, linear}) {
      SCOPED_TRACE(sampled == &run ? "unweighted" : "weighted");
      const std::vector<DoseColumn> columns = sampled->columns();
      ConvergenceSeries series;
      series.levels = seriesLevelsOf(columns.data(), columns.size());
      series.figures.resize(columns.size() * static_cast<std::size_t>(series.levels));
      std::vector<RealizationResult> plain(columns.size());
      std::vector<RealizationResult> gathered(columns.size());
      std::exception_ptr failure;
      evaluateRealizations(columns.data(), columns.size(), 1, model, 17.5f, 1.5f, 3, plain.data(),
                           failure);
      // In two batches, as a long run evaluates them.
      evaluateRealizations(
          columns.data(), 2, 1, model, 17.5f, 1.5f, 3, gathered.data(), failure,
          DoseUnit::JoulePerSquareMetre,
          seriesEvaluation(model, 17.5f, 1.5f, DoseUnit::JoulePerSquareMetre, series));
      evaluateRealizations(
          columns.data() + 2, columns.size() - 2, 3, model, 17.5f, 1.5f, 3, gathered.data() + 2,
          failure, DoseUnit::JoulePerSquareMetre,
          seriesEvaluation(model, 17.5f, 1.5f, DoseUnit::JoulePerSquareMetre, series));
      for (std::size_t r = 0; r < columns.size(); ++r) {
        EXPECT_EQ(gathered[r].realization, plain[r].realization);
        EXPECT_EQ(gathered[r].logInactivation, plain[r].logInactivation);
        EXPECT_EQ(gathered[r].red, plain[r].red);
      }
      const Convergence fromSeries =
          convergenceOfSeries(columns.data(), columns.size(), series, 1.0);
      const Convergence ownPass =
          convergenceOf(columns.data(), columns.size(), model, 17.5f, 1.5f, 1.0, 2);
      ASSERT_EQ(fromSeries.levels.size(), ownPass.levels.size());
      ASSERT_EQ(fromSeries.levels.size(), 3u);  // 260, 130, 65
      for (std::size_t k = 0; k < ownPass.levels.size(); ++k) {
        EXPECT_EQ(fromSeries.levels[k].meanRed, ownPass.levels[k].meanRed);
        EXPECT_EQ(fromSeries.levels[k].summary->halfWidth, ownPass.levels[k].summary->halfWidth);
        EXPECT_EQ(fromSeries.levels[k].deltaSe, ownPass.levels[k].deltaSe);
      }
      EXPECT_EQ(fromSeries.needed->perRealization, ownPass.needed->perRealization);
    }
  const SampledRun empty{{{10.0f, 20.0f}, {}}, {}};
  const std::vector<DoseColumn> columns = empty.columns();
  ConvergenceSeries series;
  series.levels = 1;
  series.figures.resize(2);
  std::vector<RealizationResult> results(2);
  std::exception_ptr failure;
  EXPECT_EQ(evaluateRealizations(
                columns.data(), 2, 1, quadratic, 17.5f, 1.5f, 1, results.data(), failure,
                DoseUnit::JoulePerSquareMetre,
                seriesEvaluation(quadratic, 17.5f, 1.5f, DoseUnit::JoulePerSquareMetre, series)),
            1u);
  EXPECT_TRUE(failure);
}

// The bootstrap draws the particles again and again: its spread is the
// particles' sampling error, which the delta method estimates from one
// pass. On small runs of widely spread doses, under both models and with
// weights, the two agree within a few percent.
TEST(Convergence, TheDeltaMethodAgreesWithABootstrapOfTenThousand) {
  struct Case {
    const char* name;
    ModelCode model;
    float a;
    float b;
    bool weighted;
  } cases[] = {
      {"MS2, quadratic", quadratic, 17.5f, 1.5f, false},
      {"first order, D10 = 20 mJ/cm^2", linear, 0.0f, 0.005f, false},
      {"weighted", quadratic, 4.2f, 0.11f, true},
  };
  for (const Case& one : cases) {
    SCOPED_TRACE(one.name);
    SampledRun run = logUniformRun(5, 300, 10.0, 1000.0, 7);
    if (one.weighted) addWeights(run, 8);
    const std::vector<DoseColumn> columns = run.columns();
    const Convergence convergence =
        convergenceOf(columns.data(), columns.size(), one.model, one.a, one.b, 1.0, 4);
    const BootstrapInterval bootstrap =
        bootstrapMeanRed(columns.data(), columns.size(), one.model, one.a, one.b, 10000, 42, 4);
    const ConvergenceLevel& full = convergence.levels[0];
    EXPECT_NEAR(full.deltaSe / bootstrap.standardError, 1.0, 0.03)
        << full.deltaSe << " against " << bootstrap.standardError;
    // The percentile interval stands around the mean RED, about as wide as
    // the delta method's.
    EXPECT_LT(bootstrap.low, full.meanRed);
    EXPECT_GT(bootstrap.high, full.meanRed);
    EXPECT_NEAR((bootstrap.high - bootstrap.low) / 2.0f / full.deltaCi95, 1.0, 0.05);
  }
}

// A two-point distribution of doses has a known spread of surviving
// fractions, so the RED's sampling error is known: under a first-order
// curve of D10 = 100 J/m^2, doses of 50 and 150 J/m^2 with equal chance give
// fractions 10^-0.5 and 10^-1.5. The half-widths of the series fall as
// 1/sqrt(n), and the particles needed come out as the formula says.
TEST(Convergence, HalfWidthsFollowTheInverseSquareRootLawOfAKnownVariance) {
  const int32_t realizations = 100;
  const int32_t particles = 6400;
  std::mt19937_64 generator(11);
  SampledRun run;
  for (int32_t r = 0; r < realizations; ++r) {
    std::vector<float> column;
    for (int32_t p = 0; p < particles; ++p) column.push_back(generator() % 2 == 0 ? 50.0f : 150.0f);
    run.doses.push_back(std::move(column));
  }
  const std::vector<DoseColumn> columns = run.columns();
  const float b = 0.01f;
  const Convergence convergence =
      convergenceOf(columns.data(), columns.size(), linear, 0.0f, b, 0.5, 8);
  // 6400 / 2^k >= 50 for k = 0 to 7.
  ASSERT_EQ(convergence.levels.size(), 8u);

  const double high = std::pow(10.0, -0.5);
  const double low = std::pow(10.0, -1.5);
  const double mean = (high + low) / 2.0;
  const double sdFraction = (high - low) / 2.0;
  const double slope = 1.0 / (static_cast<double>(b) * mean * std::log(10.0));
  const double redSd = slope * sdFraction;  // times 1/sqrt(n)
  for (const ConvergenceLevel& level : convergence.levels) {
    SCOPED_TRACE(level.level);
    const double n = static_cast<double>(level.particles) / realizations;
    // The delta method from 640,000 particles is off by its 1/sqrt(n)
    // noise alone; the spread between 100 realizations by 7% or so.
    EXPECT_NEAR(level.deltaSd * std::sqrt(n) / redSd, 1.0, 0.02);
    EXPECT_NEAR(level.summary->standardDeviation * std::sqrt(n) / redSd, 1.0, 0.25);
  }
  const double target = 0.005 * (-std::log10(mean) / static_cast<double>(b));
  const double byDelta = std::pow(normalQuantile975 * redSd / std::sqrt(100.0) / target, 2.0);
  const double byReport = std::pow(studentT975(99) * redSd / std::sqrt(100.0) / target, 2.0);
  ASSERT_TRUE(convergence.neededByDelta.has_value());
  ASSERT_TRUE(convergence.needed.has_value());
  EXPECT_NEAR(convergence.neededByDelta->perRealization / byDelta, 1.0, 0.04);
  EXPECT_NEAR(convergence.needed->perRealization / byReport, 1.0, 0.2);
  EXPECT_EQ(convergence.needed->sizesFitted, 8);
}

TEST(Convergence, TheLawSolvedForAHalfWidth) {
  // h = 2 / sqrt(n) through both points: a half-width of 0.01 needs 40,000.
  EXPECT_EQ(particlesForHalfWidth({100.0, 400.0}, {0.2, 0.1}, 0.01)->perRealization, 40000.0);
  // Points off the law meet in the geometric mean of their c: sqrt(2 * 8) = 4.
  EXPECT_EQ(particlesForHalfWidth({100.0, 400.0}, {0.2, 0.4}, 0.04)->perRealization, 10000.0);
  // Sizes without a half-width above 0 are passed over; none at all, no figure.
  EXPECT_EQ(particlesForHalfWidth({100.0, 400.0}, {0.0, 0.1}, 0.01)->sizesFitted, 1);
  EXPECT_FALSE(particlesForHalfWidth({100.0}, {0.0}, 0.01).has_value());
  EXPECT_FALSE(particlesForHalfWidth({100.0}, {NAN}, 0.01).has_value());
  EXPECT_FALSE(particlesForHalfWidth({100.0}, {0.1}, 0.0).has_value());
}

TEST(Convergence, FewParticlesGiveTheRunAloneAndOneRealizationNoSummary) {
  const SampledRun run = logUniformRun(1, 60, 10.0, 1000.0, 3);
  const std::vector<DoseColumn> columns = run.columns();
  const Convergence convergence =
      convergenceOf(columns.data(), columns.size(), quadratic, 17.5f, 1.5f, 1.0, 1);
  // ceil(60 / 2) = 30 is below 50: the run alone.
  ASSERT_EQ(convergence.levels.size(), 1u);
  const ConvergenceLevel& level = convergence.levels[0];
  EXPECT_EQ(level.meanRed, redsOf(columns, quadratic, 17.5f, 1.5f)[0]);
  EXPECT_FALSE(level.summary.has_value());
  EXPECT_FALSE(convergence.needed.has_value());
  ASSERT_TRUE(convergence.neededByDelta.has_value());
  EXPECT_GT(level.deltaSe, 0.0f);
  EXPECT_EQ(level.deltaSd, level.deltaSe);
}

// Equal doses have no spread at all: no half-width, and no particles needed.
TEST(Convergence, EqualDosesHaveNoSamplingError) {
  const SampledRun run{{std::vector<float>(200, 300.0f), std::vector<float>(200, 300.0f)}, {}};
  const std::vector<DoseColumn> columns = run.columns();
  const Convergence convergence =
      convergenceOf(columns.data(), columns.size(), quadratic, 17.5f, 1.5f, 1.0, 2);
  for (const ConvergenceLevel& level : convergence.levels) {
    EXPECT_EQ(level.deltaSe, 0.0f);
    EXPECT_EQ(level.summary->halfWidth, 0.0f);
  }
  EXPECT_FALSE(convergence.needed.has_value());
  EXPECT_FALSE(convergence.neededByDelta.has_value());
}

// Where nothing survives the first particles, that size has an infinite
// RED and no summary, and the run goes on.
TEST(Convergence, ASizeWhereNothingSurvivesHasNoSummary) {
  // Model 2 with A = 0, B = 1: 50 J/m^2 leaves 10^-50, which a float sum
  // loses; 1 J/m^2 leaves 0.1.
  std::vector<float> column(100, 50.0f);
  for (std::size_t p = 60; p < column.size(); ++p) column[p] = 1.0f;
  const SampledRun run{{column, column}, {}};
  const std::vector<DoseColumn> columns = run.columns();
  const Convergence convergence =
      convergenceOf(columns.data(), columns.size(), linear, 0.0f, 1.0f, 1.0, 1);
  ASSERT_EQ(convergence.levels.size(), 2u);
  EXPECT_TRUE(convergence.levels[0].summary.has_value());
  EXPECT_TRUE(std::isinf(convergence.levels[1].meanRed));
  EXPECT_FALSE(convergence.levels[1].summary.has_value());
  EXPECT_TRUE(std::isnan(convergence.levels[1].deltaSe));
}

}  // namespace
